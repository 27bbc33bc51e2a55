// SPDX-License-Identifier: MIT
#pragma once

#include "core/settingsgroups.h"

#include <QString>

class SettingsStore;
struct FontKeys;

// How a font box writes the size: rounded to whole points when the box is
// filled from the settings, as the chooser gave it after a choice.
enum class FontSizeForm { Rounded, Plain };

// "name , sizeﾎﾟｲﾝﾄ , BoldItalic"
QString fontSpecText(const FontSpec &font, FontSizeForm form);
// Reads a font box's text back: the name up to the first " , ", the size up
// to "ﾎﾟｲﾝﾄ", bold and italic when their words occur after the name.
FontSpec fontSpecFromText(const QString &text);

FontSpec loadFontSpec(const SettingsStore &settings, const FontKeys &keys);
void saveFontSpec(SettingsStore &settings, const FontKeys &keys, const FontSpec &font);
