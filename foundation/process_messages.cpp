/*
 * The installed pump lives in an atomic pointer that starts at a pump doing nothing; each
 * ScopedMessagePump swaps its own pump in and puts back the one it replaced.
 */
#include "foundation/process_messages.h"

#include <atomic>

namespace sv {
namespace {

class NoMessagePump : public MessagePump {
 public:
  void ProcessMessages() override {}
};

NoMessagePump g_none;
std::atomic<MessagePump*> g_current{&g_none};

}  // namespace

MessagePump& MessagePump::Current() { return *g_current.load(); }

ScopedMessagePump::ScopedMessagePump(MessagePump& pump) : previous_(g_current.exchange(&pump)) {}
ScopedMessagePump::~ScopedMessagePump() { g_current.store(previous_); }

void ProcessMessages() { MessagePump::Current().ProcessMessages(); }

}  // namespace sv
