#pragma once

#include <QString>

// Pinyin initials of a text, stored in IMCODE for quick search ("苹果 A-1" → "PGA1").
// Flags: 1 = whole syllables instead of initials, 2 = "?" for characters without a reading,
// 4 = keep every single-byte character. The result is cut to maxLength characters.
QString MakeIMCode(const QString &text, int flags = 2, int maxLength = 255);
