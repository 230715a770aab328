// The settings file: the board's texts and check boxes, the precision, grid-line order,
// map-line colours and width, and the marks of the six legend categories, in INI form with
// CP932 texts.
#pragma once

#include <QString>
#include <stdexcept>

#include "state/map_state.h"

class QLineEdit;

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

// A text of the board that the settings file's encoding cannot hold: the field it is in, its
// label and the first character that cannot be stored. The message names all three.
class UnstorableSetting : public std::runtime_error {
 public:
  UnstorableSetting(const QString& message, QLineEdit* field, QString fieldName, QString character);
  QLineEdit* Field;
  QString FieldName;  // the field's label on the board ("分布図標題")
  QString Character;
};

// Sets every key in its fixed order, then replaces the file at once. Texts are written in the
// encoding the file already has (a UTF-8 file stays UTF-8, with or without its byte order
// mark); a new file is Shift-JIS with CR LF. A text that reads the same as the file's value
// keeps the file's bytes. Throws std::runtime_error "%s に書き込めません" when the file cannot
// be written (the old file then stays whole), and UnstorableSetting, before anything is
// written, when a text holds a character the encoding cannot store.
void WriteIniFile(ProfileFile& ini, const SettingBoard& board, const MapState& state);
// The same to the file named by state.IniFileName; the file is created when missing.
void WriteIniFile(const SettingBoard& board, const MapState& state);

// The settings commands of the menu and of the board's settings-file field.
void OpenIniFileItemClick(SettingBoard& board);
void SaveIniFileItemClick(SettingBoard& board);
void EditIniFileChange(SettingBoard& board);

}  // namespace velna
