/*
 * Runs power requests behind an optional confirmation: each action passes Confirmed first, then
 * calls Power::Current().Perform and counts a return of 0 as success.
 */
#include "ui/power_actions.h"

#include <QMessageBox>
#include <QPointer>

namespace sv {

TConfirm ConfirmWithMessageBox(QWidget* parent) {
  // QPointer becomes null if the parent is destroyed before the callback runs, and the box then
  // appears without a parent; No is the default button.
  QPointer<QWidget> owner(parent);
  return [owner](const QString& message) {
    return QMessageBox::question(owner, QString(), message, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
  };
}

namespace {
bool Confirmed(const QString& message, const TConfirm& confirm) {
  // An empty message or an empty callback proceeds without asking.
  return message.isEmpty() || !confirm || confirm(message);
}
}  // namespace

bool ConfirmExitWindows(const QString& message, PowerAction action, const TConfirm& confirm) {
  if (!Confirmed(message, confirm)) return false;
  return Power::Current().Perform(action, false) == 0;
}

bool ConfirmSystemShutdown(const QString& message, bool reboot, const TConfirm& confirm) {
  if (!Confirmed(message, confirm)) return false;
  return Power::Current().Perform(reboot ? PowerAction::kReboot : PowerAction::kPowerOff, true) == 0;
}

bool StandbySupported() {
  PowerCapabilities caps;
  return Power::Current().Capabilities(&caps) && caps.CanSuspend;
}

bool StandbyOrHibernate(bool hibernate) {
  if (hibernate) return Power::Current().Perform(PowerAction::kHibernate, false) == 0;
  // Where suspend is not supported, nothing is performed and true is returned.
  if (StandbySupported()) return Power::Current().Perform(PowerAction::kSuspend, false) == 0;
  return true;
}

}  // namespace sv
