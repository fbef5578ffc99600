/*
 * Checks that ProcessMessages does nothing without a pump and otherwise calls only the innermost
 * scoped pump, with the previous pump back in place when a scope ends.
 */
#include "foundation/process_messages.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

class CountingPump : public MessagePump {
 public:
  void ProcessMessages() override { ++calls; }
  int calls = 0;
};

TEST(ProcessMessages, NoOpByDefaultInstalledPumpWhileInScope) {
  ProcessMessages();  // headless: nothing happens, nothing breaks
  CountingPump outer, inner;
  {
    ScopedMessagePump a(outer);
    ProcessMessages();
    {
      ScopedMessagePump b(inner);
      ProcessMessages();
      ProcessMessages();
    }
    ProcessMessages();
  }
  ProcessMessages();
  // One call comes before the inner scope and one after it; the two inner calls reach only inner.
  EXPECT_EQ(outer.calls, 2);
  EXPECT_EQ(inner.calls, 2);
}

}  // namespace
}  // namespace sv
