// The program's data directory: --workdir DIR, else $K2760_HOME, else $XDG_DATA_HOME/k2760
// (default ~/.local/share/k2760). Created at first start with the default sound files; the
// database is created in it by Database::Open.
//
// It holds messages, contacts and call records, so what the program creates there is for its
// owner only: directories 0700, the database files 0600.
#pragma once

#include <QString>
#include <QStringList>

namespace k2760 {

// Modes of what only its owner may use: folders 0700, files 0600. kOpenToOthers is every
// permission bit of the group and of others, kPermissionBits those of all three.
inline constexpr unsigned kPrivateDirectoryMode = 0700;
inline constexpr unsigned kPrivateFileMode = 0600;
inline constexpr unsigned kOpenToOthers = 0077;
inline constexpr unsigned kPermissionBits = 0777;

QString ResolveWorkDirectory(const QString& commandLineWorkDir);

// The sound files every working directory starts with (under wav/).
QStringList DefaultSoundFiles();

// Creates the directory and copies every default sound file that is missing into its wav/
// folder (files the user replaced are kept). False when the directory cannot be created.
bool PrepareWorkDirectory(const QString& dir);

// Path of the database file in the working directory.
QString DatabasePath(const QString& workDir);

// Creates dir and every missing parent with mode 0700 whatever the umask. A directory that
// already exists keeps its mode: it may be one the user named and shares on purpose, and the
// private files in it carry their own modes. False when dir is not a directory afterwards.
bool CreatePrivateDirectory(const QString& dir);

// Sets an existing file whose mode gives its group or others any access to 0600, and says so in
// one line on standard error ("k2760: <what> <path> was open to other users (mode 0644); now
// 0600"). Returns false, after a line saying why, when the mode could not be changed. A missing
// or already private file is left alone without a word.
bool RestrictToOwner(const QString& path, const char* what);

}  // namespace k2760
