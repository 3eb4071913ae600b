// The library's process-wide state and the exports that are not card commands.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "k2760.h"
#include "port_link.h"
#include "transaction.h"

namespace k2760 {
namespace {

// The registered window receives every event; the reader thread reads these while the
// program may re-register, so each is read once per event.
class WindowPoster final : public EventPoster {
 public:
  void Register(K2760Window* window, uint32_t message, uint8_t option) {
    std::lock_guard lock(mutex_);
    window_ = window;
    message_ = message;
    option_ = option;
  }

  bool PostCode(uint32_t code, intptr_t param) {
    std::lock_guard lock(mutex_);
    if (window_ == nullptr || window_->post == nullptr) return false;
    window_->post(window_, message_, code, param);
    return true;
  }

  void Post(uint32_t code, intptr_t param, std::string_view caller) override {
    if (code != K2760_EV_RINGING && code != K2760_EV_CALL_WAITING) {
      PostCode(code, param);
      return;
    }
    std::lock_guard lock(mutex_);
    if (window_ == nullptr || window_->post == nullptr) return;  // no receiver, no block
    // The receiver owns the block and frees it with DelMemory.
    auto* block = static_cast<char*>(std::calloc(kMaxCallerBytes + 1, 1));
    if (block == nullptr) return;
    std::memcpy(block, caller.data(), std::min(caller.size(), kMaxCallerBytes));
    window_->post(window_, message_, code, reinterpret_cast<intptr_t>(block));
  }

  void PortLost() override { PostCode(K2760_EV_PORT_LOST, 0); }

 private:
  std::mutex mutex_;
  K2760Window* window_ = nullptr;
  uint32_t message_ = 0;
  uint8_t option_ = 0;  // kept for the caller; nothing depends on it
};

struct LibraryState {
  // Held for a whole command (or an export's sequence of them), so callers on several threads
  // each get their own answer. Separate from link_mutex, which ClosePort must get at once to
  // release a waiting command.
  std::recursive_mutex command_mutex;
  std::mutex link_mutex;
  std::shared_ptr<PortLink> link;
  WindowPoster window;
  int resend_count = 0;      // kept; no command is ever repeated
  int answer_timeout_ms = 0; // 0 until InitComParam: every command then times out at once
  TransactHook hook = nullptr;
  void* hook_context = nullptr;
};

LibraryState& State() {
  static LibraryState state;
  return state;
}

// Str2Hex reads a 16-bit value: at most four hexadecimal digits, 'A' worth ten.
constexpr std::size_t kMaxHexDigits = 4;
constexpr int32_t kHexBase = 16;
constexpr int kFirstLetterDigit = 10;

std::string DevicePath(const char* name) {
  if (std::strchr(name, '/') != nullptr) return name;
  const char* root = std::getenv("K2760_SYSROOT");
  return (root != nullptr && *root != '\0' ? std::string(root) + "/dev/" : std::string("/dev/")) + name;
}

}  // namespace

CommandSequence::CommandSequence() { State().command_mutex.lock(); }

CommandSequence::~CommandSequence() { State().command_mutex.unlock(); }

int Transact(const char* command, char* answer) {
  LibraryState& s = State();
  const CommandSequence one_command;
  std::shared_ptr<PortLink> link;
  int timeout_ms;
  {
    std::lock_guard lock(s.link_mutex);
    if (s.hook != nullptr) return s.hook(s.hook_context, command, answer);
    link = s.link;
    timeout_ms = s.answer_timeout_ms;
  }
  if (!link) return K2760_PORT_CLOSED;
  return link->Transact(command, answer, timeout_ms);
}

bool PostEvent(uint32_t code, intptr_t param) { return State().window.PostCode(code, param); }

void SetTransactHookForTesting(TransactHook fn, void* context) {
  LibraryState& s = State();
  std::lock_guard lock(s.link_mutex);
  s.hook = fn;
  s.hook_context = context;
}

}  // namespace k2760

using k2760::State;

int32_t InitComParam(const int32_t params[2]) {
  if (params == nullptr) return K2760_BAD_ARGUMENT;
  auto& s = State();
  std::lock_guard lock(s.link_mutex);
  s.resend_count = params[0];
  s.answer_timeout_ms = params[1];
  return K2760_OK;
}

int32_t InitPort(const char* port, int32_t baud, int32_t byteSize, int32_t stopBits, int32_t parity) {
  if (port == nullptr || *port == '\0') return K2760_OPEN_FAILED;
  auto& s = State();
  std::lock_guard lock(s.link_mutex);
  // Callers close first: a second reader would steal the first one's bytes.
  if (s.link) return K2760_OPEN_FAILED;
  const k2760::LineSettings settings{baud, byteSize, stopBits, parity};
  std::unique_ptr<k2760::PortLink> link = k2760::PortLink::Open(k2760::DevicePath(port), settings, s.window);
  if (!link) return K2760_OPEN_FAILED;
  s.link = std::move(link);
  return K2760_OK;
}

void ClosePort(void) {
  auto& s = State();
  std::shared_ptr<k2760::PortLink> link;
  {
    std::lock_guard lock(s.link_mutex);
    link.swap(s.link);
  }
  if (link) link->Close();
}

int32_t ModemEventNotify(K2760Window* window, uint32_t message, int32_t option) {
  State().window.Register(window, message, static_cast<uint8_t>(option));
  return K2760_OK;
}

void DelMemory(void* block) { std::free(block); }

void deleteLog(void) {}

int32_t Str2Hex(const char* text, int32_t* value) {
  if (text == nullptr || value == nullptr) return K2760_NOT_HEX;
  const std::size_t length = std::strlen(text);
  if (length > k2760::kMaxHexDigits) return K2760_NOT_HEX;
  int32_t result = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + k2760::kFirstLetterDigit;
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + k2760::kFirstLetterDigit;
    else return K2760_NOT_HEX;  // not a hexadecimal digit: no value to report
    result = result * k2760::kHexBase + digit;
  }
  *value = result;
  return K2760_OK;
}
