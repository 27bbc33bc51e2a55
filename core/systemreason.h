// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The system's reason for a failed call, in the program's language, for the
// messages that name a file and why ("ディスクがいっぱいです。"); reasons
// without a text of their own keep the system's words.
QString systemReason(int error);
