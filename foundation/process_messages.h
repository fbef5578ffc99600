// The message pump that every wait of a run calls. The core knows no event
// loop: by default ProcessMessages does nothing (a headless run); a front end
// with windows installs its own pump for as long as it runs, so that a
// progress window stays live while the run waits.
#pragma once

namespace sv {

class MessagePump {
 public:
  virtual ~MessagePump() = default;
  // Handles the events that are pending and returns; never blocks.
  virtual void ProcessMessages() = 0;

  // The installed pump, or the one that does nothing.
  static MessagePump& Current();
};

// Installs `pump` for this object's lifetime (a front end holds one for the
// life of its event loop; tests for one scope) and restores the previous one.
class ScopedMessagePump {
 public:
  explicit ScopedMessagePump(MessagePump& pump);
  ~ScopedMessagePump();
  ScopedMessagePump(const ScopedMessagePump&) = delete;
  ScopedMessagePump& operator=(const ScopedMessagePump&) = delete;

 private:
  MessagePump* previous_;
};

// Calls MessagePump::Current().ProcessMessages().
void ProcessMessages();

}  // namespace sv
