// Logging off, shutting down, restarting, standby and hibernation from the
// forms: an optional Yes/No confirmation, then the action through the
// platform's power interface (platform/power.h, logind on Linux). The
// confirmation is a callback so that forms ask with a message box
// (ConfirmWithMessageBox) and tests answer without one.
#pragma once

#include <functional>

#include <QString>

#include "platform/power.h"

class QWidget;

namespace sv {

// Asks `message`; true for Yes.
using TConfirm = std::function<bool(const QString& message)>;
// A Yes/No question box on `parent`.
TConfirm ConfirmWithMessageBox(QWidget* parent);

// When `message` is not empty, asks it (No returns false); then performs
// `action` (log off, power off, reboot). True when the request was taken.
bool ConfirmExitWindows(const QString& message, PowerAction action, const TConfirm& confirm);
// The same confirmation; then powers off or restarts the machine without
// asking other programs (their inhibitor locks are overridden).
bool ConfirmSystemShutdown(const QString& message, bool reboot, const TConfirm& confirm);
// The machine can sleep (suspend to RAM).
bool StandbySupported();
// Hibernates with `hibernate`, else sleeps where the machine can; where it
// cannot, the monitors would be switched off, which has no equivalent
// here and is left alone. False when the request was refused.
bool StandbyOrHibernate(bool hibernate);

}  // namespace sv
