// The headless face of the program: `velna --export FIGURE ... SETTINGS.ini` runs the map
// build of a settings file with no window and writes the figure, for scripts that make the
// same figure for every species. It drives the same subsystems as the window: the settings
// file read into a board that is never shown, the map build, the plotting and the figure
// export; only the messages go to stderr instead of message boxes.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace velna {

// Exit statuses of the command line.
inline constexpr int ExitOk = 0;
inline constexpr int ExitFailure = 1;       // the build or the export failed
inline constexpr int ExitBadArguments = 2;  // the arguments cannot be understood

enum class FigureFormat { Emf, Pdf, Svg, Png };

struct CommandLine {
  bool Help = false;
  QString Figure;  // --export
  FigureFormat Format = FigureFormat::Emf;
  int Views = 0;  // --views 1|2|3; 0: the settings file's views
  int Dpi = 0;    // --dpi, PNG only; 0: the figure's own 96 dpi
  // --data and --occurrences, in the order given: the first replaces the store's lines, the
  // others append, as the append command does.
  struct Source {
    QString Path;
    bool Table = false;  // an occurrence table (--occurrences), not a data file
    bool operator==(const Source&) const = default;
  };
  std::vector<Source> Sources;
  // The occurrence tables' columns (--lat, --lon, --code, --elevation, --category): a header
  // name or a column number; empty: the column guessed from the names.
  QString Latitude, Longitude, GridCode, Elevation, Category;
  bool Report = false;  // --report
  QString Settings;     // the settings file
};

// True when the arguments (without the program name) ask for the command line rather than
// the window: --export, --help or -h anywhere.
bool WantsCommandLine(const QStringList& arguments);

// Reads the arguments (without the program name). On a mistake returns no value and sets
// error to a message naming the argument.
std::optional<CommandLine> ParseCommandLine(const QStringList& arguments, QString& error);

// The text of `velna --help`, in Japanese and English.
QString CommandLineHelp();

// Runs the command line; the arguments are without the program name. The caller has made the
// application object, on the offscreen platform (OffscreenForCommandLine before it), so no
// display is needed. Returns the exit status.
int RunCommandLine(const QStringList& arguments);

// Chooses Qt's platform without a window for this process (UseHeadlessPlatform) and keeps Qt's own
// notes off stderr; call before the application object.
void OffscreenForCommandLine();

}  // namespace velna
