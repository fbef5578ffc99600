// The mail settings of a task moved to the network folder with the mail
// sender; this name stays for code that still includes it.
#pragma once

#include "net/mail_data.h"
