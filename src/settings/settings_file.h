// The settings file: the board's texts and check boxes, the precision, grid-line order,
// map-line colours and width, and the marks of the six legend categories, in INI form with
// CP932 texts.
#pragma once

#include <QString>

#include "state/map_state.h"

namespace velna {

class ProfileFile;
class SettingBoard;

// The map title of a new settings file.
QString DefaultMapTitle();

// Reads every key in its fixed order into the board and the map state. Setting a field runs
// its change handling: a latitude that cannot be read takes its default, the keys after it
// are still read, and then its conversion error is thrown (one line per such latitude).
void ReadIniFile(const ProfileFile& ini, SettingBoard& board, MapState& state);
// The same from the file named by state.IniFileName (a bare name lies in the settings
// folder); a missing or unreadable file reads as all defaults.
void ReadIniFile(SettingBoard& board, MapState& state);

// Sets every key in its fixed order, then replaces the file at once. Throws
// std::runtime_error "%s に書き込めません" when the file cannot be written (the old file then
// stays whole) or when a text holds a character Shift-JIS cannot store.
void WriteIniFile(ProfileFile& ini, const SettingBoard& board, const MapState& state);
// The same to the file named by state.IniFileName; the file is created when missing.
void WriteIniFile(const SettingBoard& board, const MapState& state);

// The settings commands of the menu and of the board's settings-file field.
void OpenIniFileItemClick(SettingBoard& board);
void SaveIniFileItemClick(SettingBoard& board);
void EditIniFileChange(SettingBoard& board);

}  // namespace velna
