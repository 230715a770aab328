#include "settings/settings_file.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <exception>
#include <stdexcept>

#include "platform/atomic_file.h"
#include "platform/cp932.h"
#include "platform/guard.h"
#include "platform/paths.h"
#include "platform/profile_file.h"
#include "settings/display_options.h"
#include "settings/settings_board.h"

namespace velna {

namespace {

const QByteArrayView kDataFile("DataFile");
const QByteArrayView kDraw("Draw");
const QByteArrayView kMap("Map");

QByteArray MarkSection(int n) {
  return QByteArray("Mark") + QByteArray::number(n);
}

// A text in the file's own encoding (Shift-JIS, or UTF-8 for a file written so).
QString ReadText(const ProfileFile& ini, QByteArrayView section, QByteArrayView key,
                 const QString& def) {
  return ini.ReadText(section, key, def);
}

QString EncodingName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Cp932:
      return QStringLiteral("Shift-JIS");
    case TextEncoding::Utf8:
      return QStringLiteral("UTF-8");
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be:
      break;
  }
  return QStringLiteral("UTF-16");
}

// A file named without its folder is looked up in the current folder; when it is not there
// but beside the settings file, that one is meant (a settings file kept with its base map and
// data, such as the bundled example opened from anywhere).
QString FindBesideSettings(const ProfileFile& ini, const QString& name) {
  if (name.isEmpty() || !QFileInfo(name).isRelative() || QFileInfo::exists(name)) return name;
  const QFileInfo beside(QFileInfo(ini.Path()).absoluteDir(), name);
  return beside.isFile() ? NativePath(beside.absoluteFilePath()) : name;
}

}  // namespace

QString DefaultMapTitle() {
  return QStringLiteral("植物分布図");
}

void ReadIniFile(const ProfileFile& ini, SettingBoard& board, MapState& state) {
  board.SetEditText(board.EditTitle, ReadText(ini, kDataFile, "Title", DefaultMapTitle()));
  board.SetEditText(board.EditMapFile, FindBesideSettings(ini, ReadText(ini, kDataFile, "MapFile",
                                                                        state.MapFileName)));
  board.SetEditText(
      board.EditGrdFile,
      FindBesideSettings(ini, ReadText(ini, kDataFile, "GrdFile", QStringLiteral("Noname.grd"))));
  board.HorizonMap->setChecked(ini.ReadBool(kDraw, "HorizonMap", true));
  board.ProfileMap->setChecked(ini.ReadBool(kDraw, "ProfileMap", true));
  // A latitude runs the ratio calculation; the ratio key comes after both, so the ratio
  // shown at the end is the file's. A latitude that cannot be read is reported, but only
  // after every other key has been read: stopping there would leave the keys after it unread,
  // and the next save would write their start values over the user's settings. The field
  // takes its default instead.
  std::exception_ptr unreadable;
  QStringList messages;
  auto latitude = [&](QLineEdit* edit, QByteArrayView key, const QString& def) {
    try {
      board.SetEditText(edit, ReadText(ini, kMap, key, def));
    } catch (const std::exception& e) {
      if (!unreadable) unreadable = std::current_exception();
      messages << ErrorMessage(e);
      try {
        board.SetEditText(edit, def);
      } catch (const std::exception&) {
        // The other latitude is unreadable too; the ratio follows when it is set.
      }
    }
  };
  latitude(board.EditGY1, "GY1", QStringLiteral("30.00"));
  latitude(board.EditGY2, "GY2", QStringLiteral("46.00"));
  board.SetEditText(board.EditGX1, ReadText(ini, kMap, "GX1", QStringLiteral("128.00")));
  board.SetEditText(board.EditGX2, ReadText(ini, kMap, "GX2", QStringLiteral("146.00")));
  board.SetEditText(board.EditGH2, ReadText(ini, kMap, "GH2", QStringLiteral("3800")));
  board.SetEditText(board.EditI2K, ReadText(ini, kMap, "I2K", QStringLiteral("1.2208")));
  board.SetEditText(board.EditLabelX, ReadText(ini, kMap, "LabX", QStringLiteral("134.00")));
  board.SetEditText(board.EditLabelY, ReadText(ini, kMap, "LabY", QStringLiteral("32.00")));
  state.GridSize = ini.ReadInteger(kMap, "GridSize", 1);
  state.MeshSize = ini.ReadInteger(kMap, "MeshSize", 0);
  state.CoastColor = Colour(ini.ReadInteger(kMap, "MapColor", 0));
  board.MapColorBt->SetFontColor(state.CoastColor);
  state.BoundaryColor = Colour(ini.ReadInteger(kMap, "SubColor", 10789024));
  board.SubColorBt->SetFontColor(state.BoundaryColor);
  state.MeshColor = Colour(ini.ReadInteger(kMap, "MshColor", 16776960));
  board.MshColorBt->SetFontColor(state.MeshColor);
  board.Prefecture->setChecked(ini.ReadBool(kMap, "Prefecture", false));
  state.MapLineWidth = ini.ReadInteger(kMap, "MLW", 1);
  for (int n = 1; n <= MaxCategories; ++n) {
    const QByteArray section = MarkSection(n);
    CategoryMark& mark = state.CategoryMarks[n];
    mark.Style = ini.ReadInteger(section, "Styl", n);
    mark.Size = ini.ReadInteger(section, "Size", 3);
    mark.FillColor = Colour(ini.ReadInteger(section, "bcol", 16711680));
    mark.RimColor = Colour(ini.ReadInteger(section, "pcol", 0));
  }

  // A value no button stands for leaves the buttons as they are.
  if (const auto i = ChoiceIndex(PrecisionChoices, state.GridSize))
    SettingBoard::SetRadioChecked(board.*PrecisionChoices[*i].Button, true);
  if (const auto i = ChoiceIndex(GridLineChoices, state.MeshSize))
    SettingBoard::SetRadioChecked(board.*GridLineChoices[*i].Button, true);
  board.ShowMapLineWidth();

  if (messages.size() == 1) std::rethrow_exception(unreadable);
  if (!messages.isEmpty()) throw std::runtime_error(messages.join(u'\n').toStdString());
}

void ReadIniFile(SettingBoard& board, MapState& state) {
  const ProfileFile ini(ResolveSettingsPath(state.IniFileName));
  ReadIniFile(ini, board, state);
}

void WriteIniFile(ProfileFile& ini, const SettingBoard& board, const MapState& state) {
  // Texts go out in the file's encoding; one that the encoding cannot hold is refused before
  // anything is written, so a value is never stored with "?" in place of a character. The
  // first such text is named by its field and its character.
  QLineEdit* unstorable = nullptr;
  QString unstorableField, unstorableCharacter;
  auto text = [&](QByteArrayView section, QByteArrayView key, QLineEdit* edit,
                  const char16_t* field) {
    const QString value = edit->text();
    const qsizetype bad = ini.SetText(section, key, value);
    if (bad < 0 || unstorable) return;
    unstorable = edit;
    unstorableField = QString::fromUtf16(field);
    const char32_t code = value.at(bad).isHighSurrogate() && bad + 1 < value.size()
                              ? QChar::surrogateToUcs4(value.at(bad), value.at(bad + 1))
                              : value.at(bad).unicode();
    unstorableCharacter = QString::fromUcs4(&code, 1);
  };
  auto integer = [&](QByteArrayView section, QByteArrayView key, qint64 value) {
    ini.SetString(section, key, QByteArray::number(value));
  };
  auto flag = [&](QByteArrayView section, QByteArrayView key, bool value) {
    ini.SetString(section, key, value ? "1" : "0");
  };

  text(kDataFile, "Title", board.EditTitle, u"分布図標題");
  text(kDataFile, "MapFile", board.EditMapFile, u"地形図ファイル");
  text(kDataFile, "GrdFile", board.EditGrdFile, u"データファイル");
  flag(kDraw, "HorizonMap", board.HorizonMap->isChecked());
  flag(kDraw, "ProfileMap", board.ProfileMap->isChecked());
  text(kMap, "GY1", board.EditGY1, u"南端緯度");
  text(kMap, "GY2", board.EditGY2, u"北端緯度");
  text(kMap, "GX1", board.EditGX1, u"西端経度");
  text(kMap, "GX2", board.EditGX2, u"東端経度");
  text(kMap, "GH2", board.EditGH2, u"標高上限");
  text(kMap, "I2K", board.EditI2K, u"緯度幅／経度幅");
  text(kMap, "LabX", board.EditLabelX, u"凡例位置の経度");
  text(kMap, "LabY", board.EditLabelY, u"凡例位置の緯度");
  integer(kMap, "GridSize", state.GridSize);
  integer(kMap, "MeshSize", state.MeshSize);
  integer(kMap, "MapColor", qint32(state.CoastColor));
  integer(kMap, "SubColor", qint32(state.BoundaryColor));
  integer(kMap, "MshColor", qint32(state.MeshColor));
  flag(kMap, "Prefecture", board.Prefecture->isChecked());
  integer(kMap, "MLW", state.MapLineWidth);
  for (int n = 1; n <= MaxCategories; ++n) {
    const QByteArray section = MarkSection(n);
    const CategoryMark& mark = state.CategoryMarks[n];
    integer(section, "Styl", mark.Style);
    integer(section, "Size", mark.Size);
    integer(section, "bcol", qint32(mark.FillColor));
    integer(section, "pcol", qint32(mark.RimColor));
  }

  if (unstorable) {
    const char32_t code = unstorableCharacter.toUcs4().value(0);
    throw UnstorableSetting(
        CannotWriteMessage(ini.Path()) +
            QStringLiteral("\n「%1」の文字「%2」(U+%3) は %4 で表せません")
                .arg(unstorableField, unstorableCharacter,
                     QStringLiteral("%1").arg(uint(code), 4, 16, QLatin1Char('0')).toUpper(),
                     EncodingName(ini.Kind().Encoding)),
        unstorable, unstorableField, unstorableCharacter);
  }
  if (!ini.Flush()) throw std::runtime_error(CannotWriteMessage(ini.Path()).toStdString());
}

UnstorableSetting::UnstorableSetting(const QString& message, QLineEdit* field, QString fieldName,
                                     QString character)
    : std::runtime_error(message.toStdString()),
      Field(field),
      FieldName(std::move(fieldName)),
      Character(std::move(character)) {}

void WriteIniFile(const SettingBoard& board, const MapState& state) {
  ProfileFile ini(ResolveSettingsPath(state.IniFileName));
  WriteIniFile(ini, board, state);
}

void OpenIniFileItemClick(SettingBoard& board) {
  MapState& state = board.State;
  FileDialogState& d = board.Dialogs.OpenDialog1;
  d.InitialDir = ExtractFileDir(ExecutablePath());
  d.FilterIndex = 1;
  d.FileName = QStringLiteral("*.ini");
  if (board.Dialogs.Host.ExecuteOpen(d)) {
    state.IniFileName = d.FileName;
  } else {
    state.IniFileName = QStringLiteral("Velna.ini");
  }
  board.show();
  board.SetEditText(board.EditIniFile, state.IniFileName);
}

void SaveIniFileItemClick(SettingBoard& board) {
  MapState& state = board.State;
  const QString current = state.IniFileName;
  FileDialogState& d = board.Dialogs.SaveDialog1;
  d.FilterIndex = 1;
  d.FileName = QStringLiteral("Velna-.ini");
  if (!board.Dialogs.Host.ExecuteSave(d)) return;
  // Saving never changes which file is the current settings file, even when it fails.
  struct Restore {
    MapState& s;
    QString name;
    ~Restore() { s.IniFileName = name; }
  } restore{state, current};
  state.IniFileName = d.FileName;
  WriteIniFile(board, state);
}

void EditIniFileChange(SettingBoard& board) {
  MapState& state = board.State;
  state.IniFileName = board.EditIniFile->text();
  const QFileInfo file(ResolveSettingsPath(state.IniFileName));
  if (file.isFile()) {
    board.Dialogs.OpenDialog1.InitialDir = file.absolutePath();
    // Shown also when a value of the file is reported: the board holds what was read.
    struct Show {
      SettingBoard& Board;
      ~Show() { Board.show(); }
    } show{board};
    ReadIniFile(board, state);
  } else {
    state.IniFileName = QStringLiteral("Velna.ini");
    board.SetEditText(board.EditIniFile, state.IniFileName);
  }
}

}  // namespace velna
