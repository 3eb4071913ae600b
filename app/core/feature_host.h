// What a feature's entry point gets to plug itself in with: the shared context, the links it
// provides to other features (and reads theirs from), the routes of card events, the page
// factory, the commands of the command socket, the start-up steps and the main window's logic.
#pragma once

namespace k2760 {

class CommandRegistry;
class EventDispatch;
class MainWindowController;
class PageFactory;
class StartupSteps;
struct AppContext;
struct FeatureLinks;

struct FeatureHost {
  AppContext& context;
  FeatureLinks& links;
  EventDispatch& events;
  PageFactory& pages;
  CommandRegistry& commands;
  StartupSteps& startup;
  // The window's logic: pages, sounds, notifiers, tray and status, for what a feature shows.
  MainWindowController& window;
};

}  // namespace k2760
