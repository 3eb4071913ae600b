// What a feature's entry point gets to plug itself in with: the shared context, the links it
// provides to other features (and reads theirs from), the routes of card events, the page
// factory, the commands of the command socket and the start-up steps.
#pragma once

namespace k2760 {

class CommandRegistry;
class EventDispatch;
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
};

}  // namespace k2760
