// The layer rule of docs/HACKING.md, read off the #include lines of every folder:
//
//   app/     -> turn/, formats/, words/, toolkit/, render/, picture/
//   turn/    -> formats/, words/, render/, palette/, gif/, webp/, picture/
//                                              (Qt Core and Gui, no widget)
//   formats/ -> words/, gif/, picture/         (Qt Core and Gui, no widget)
//   words/   -> nothing of ours                (Qt Core)
//   toolkit/ -> picture/                       (widgets)
//   gif/     -> picture/                       (no Qt)
//   webp/    -> picture/                       (no Qt)
//   render/  -> picture/                       (no Qt)
//   palette/ -> picture/                       (no Qt)
//   picture/ -> nothing of ours                (no Qt)
//
// and inside app/: the window's own files (main_window.h and the main_window*.cpp that
// implement it) stand above the rest of app/, and start-up (startup,
// ruota_main, main.cpp) above the window; nothing includes a file above
// it, so main_window.h is included only by the window's files and start-up, and
// nothing that main_window.h includes includes it back. No header of any folder
// includes itself back through others. Tests, benchmarks, fuzz targets and
// the picture generator may include anything; no library includes them.
//
// The checker runs on the sources themselves, and on small trees written
// here with one wrong include each, which it must find.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The library folders, each with the folders it may include from besides
// itself, whether it may include Qt, and whether Qt's widgets too.
struct Layer {
  std::string folder;
  std::set<std::string> uses;
  bool qt;
  bool widgets;
};

const std::vector<Layer> kLayers = {
    {"app", {"turn", "formats", "words", "toolkit", "render", "picture"}, true, true},
    {"turn", {"formats", "words", "render", "palette", "gif", "webp", "picture"}, true, false},
    {"formats", {"words", "gif", "picture"}, true, false},
    {"words", {}, true, false},
    {"toolkit", {"picture"}, true, true},
    {"gif", {"picture"}, false, false},
    {"webp", {"picture"}, false, false},
    {"render", {"picture"}, false, false},
    {"palette", {"picture"}, false, false},
    {"picture", {}, false, false},
};

// Folders whose files may include anything.
const std::vector<std::string> kOutside = {"tests", "bench", "fuzz", "assets/generator"};

// Inside app/: the level of a file by its name; a file includes only files
// of its level or below.
int AppLevel(const std::string& file) {
  static const std::set<std::string> kWindow = {
      "main_window.h",        "main_window.cpp",      "main_window_load.cpp",   "main_window_menu.cpp",
      "main_window_open.cpp", "main_window_save.cpp", "main_window_screen.cpp", "main_window_sweep.cpp"};
  static const std::set<std::string> kStartUp = {"startup.h", "startup.cpp", "ruota_main.h", "ruota_main.cpp",
                                                 "main.cpp"};
  if (kStartUp.count(file) != 0) return 2;
  if (kWindow.count(file) != 0) return 1;
  return 0;
}

struct Include {
  std::string file;    // the including file, as "folder/name"
  std::string target;  // what it names
  bool quoted;         // "..." rather than <...>
};

bool IsSource(const fs::path& path) {
  const std::string extension = path.extension().string();
  return extension == ".h" || extension == ".cpp" || extension == ".in";
}

// The name a line "#include <name>" or "#include "name"" names, and
// whether it is quoted; false for any other line.
bool ParseInclude(const std::string& line, std::string& name, bool& quoted) {
  size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line[at] != '#') return false;
  at = line.find_first_not_of(" \t", at + 1);
  static const std::string kInclude = "include";
  if (at == std::string::npos || line.compare(at, kInclude.size(), kInclude) != 0) return false;
  at = line.find_first_not_of(" \t", at + kInclude.size());
  if (at == std::string::npos || (line[at] != '<' && line[at] != '"')) return false;
  quoted = line[at] == '"';
  const size_t end = line.find(quoted ? '"' : '>', at + 1);
  if (end == std::string::npos) return false;
  name = line.substr(at + 1, end - at - 1);
  return true;
}

std::vector<Include> IncludesIn(const fs::path& root, const std::string& folder) {
  std::vector<Include> found;
  const fs::path directory = root / folder;
  if (!fs::is_directory(directory)) return found;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    if (!entry.is_regular_file() || !IsSource(entry.path())) continue;
    std::ifstream in(entry.path());
    std::string text;
    std::string name;
    bool quoted = false;
    while (std::getline(in, text)) {
      if (!ParseInclude(text, name, quoted)) continue;
      found.push_back({folder + "/" + entry.path().filename().string(), name, quoted});
    }
  }
  return found;
}

// Which folder of ours holds the header `name`; "version.h" is made from
// app/version.h.in. Empty for none of ours.
std::map<std::string, std::vector<std::string>> HeaderFolders(const fs::path& root) {
  std::map<std::string, std::vector<std::string>> folders;
  std::vector<std::string> all;
  all.reserve(kLayers.size() + kOutside.size());
  for (const Layer& layer : kLayers) all.push_back(layer.folder);
  all.insert(all.end(), kOutside.begin(), kOutside.end());
  all.push_back("tests/support");
  for (const std::string& folder : all) {
    const fs::path directory = root / folder;
    if (!fs::is_directory(directory)) continue;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
      std::string name = entry.path().filename().string();
      if (name.size() > 3 && name.compare(name.size() - 3, 3, ".in") == 0) name.resize(name.size() - 3);
      if (entry.path().extension() == ".h" || name == "version.h") folders[name].push_back(folder);
    }
  }
  return folders;
}

std::string NameOf(const std::string& file) { return file.substr(file.rfind('/') + 1); }

// Every include that runs the wrong way under `root`, one line each;
// `widgetHeaders` is Qt's QtWidgets include directory.
std::vector<std::string> Violations(const fs::path& root, const fs::path& widgetHeaders) {
  std::vector<std::string> wrong;
  const auto folders = HeaderFolders(root);
  std::map<std::string, std::set<std::string>> graph;  // folder/header -> folder/header, quoted includes of ours
  for (const Layer& layer : kLayers) {
    for (const Include& include : IncludesIn(root, layer.folder)) {
      const std::string where =
          include.file + " includes " + (include.quoted ? "\"" : "<") + include.target + (include.quoted ? "\"" : ">");
      if (!include.quoted) {
        const bool isQt = include.target.rfind('Q', 0) == 0;
        if (isQt && !layer.qt) wrong.push_back(where + ": no Qt in " + layer.folder + "/");
        const std::string bare = include.target.substr(include.target.rfind('/') + 1);
        if (isQt && layer.qt && !layer.widgets &&
            (include.target.rfind("QtWidgets/", 0) == 0 || fs::exists(widgetHeaders / bare))) {
          wrong.push_back(where + ": " + layer.folder + "/ builds no widget");
        }
        continue;
      }
      if (include.target.find(".moc") != std::string::npos) continue;
      const auto found = folders.find(include.target);
      if (found == folders.end()) continue;  // none of ours
      if (found->second.size() > 1) {
        wrong.push_back(where + ": more than one folder has " + include.target);
        continue;
      }
      const std::string& target = found->second.front();
      if (target != layer.folder && layer.uses.count(target) == 0) {
        // NOLINTNEXTLINE(performance-inefficient-string-concatenation): a message, once for each wrong include
        wrong.push_back(where + ": " + layer.folder + "/ does not use " + target + "/");
        continue;
      }
      if (target == layer.folder) {
        graph[include.file].insert(target + "/" + include.target);
        if (layer.folder == "app" && AppLevel(include.target) > AppLevel(NameOf(include.file))) {
          wrong.push_back(where + ": a file of app/ includes one above it");
        }
      }
    }
  }
  // A header that reaches itself again through the headers it includes.
  for (const auto& entry : graph) {
    const std::string& start = entry.first;
    if (start.size() < 2 || start.compare(start.size() - 2, 2, ".h") != 0) continue;
    std::set<std::string> seen;
    std::function<bool(const std::string&)> reaches = [&](const std::string& from) {
      const auto next = graph.find(from);
      if (next == graph.end()) return false;
      for (const std::string& to : next->second) {
        if (to == start) return true;
        if (seen.insert(to).second && reaches(to)) return true;
      }
      return false;
    };
    if (reaches(start)) wrong.push_back(start + " includes itself back through the headers it includes");
  }
  return wrong;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::ostringstream out;
  for (const std::string& line : lines) out << "\n  " << line;
  return out.str();
}

TEST(IncludeLayers, EveryFolderIncludesOnlyWhatLiesBelowIt) {
  const std::vector<std::string> wrong = Violations(RUOTA_SOURCE_DIR, RUOTA_QT_WIDGETS_HEADERS);
  EXPECT_TRUE(wrong.empty()) << Lines(wrong);
  // The checker saw the sources: main_window.h is there and includes something.
  EXPECT_FALSE(IncludesIn(RUOTA_SOURCE_DIR, "app").empty());
}

// A tree with the program's folders and one file that includes the wrong
// way; the checker must name it.
struct Planted {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // path under the tree, its text
  std::string named;                                       // a part of the violation's line
};

class PlantedFault : public testing::TestWithParam<Planted> {};

TEST_P(PlantedFault, IsFound) {
  const Planted& planted = GetParam();
  const fs::path root = fs::path(testing::TempDir()) / ("include_layers_" + std::string(planted.name));
  fs::remove_all(root);
  const std::vector<std::pair<std::string, std::string>> base = {
      {"picture/picture.h", "#pragma once\n#include <cstdint>\n"},
      {"render/remap.h", "#pragma once\n#include \"picture.h\"\n"},
      {"gif/gif_loader.h", "#pragma once\n#include \"picture.h\"\n"},
      {"turn/load_turn.h", "#pragma once\n#include <QString>\n#include \"gif_loader.h\"\n"},
      {"toolkit/picture_box.h", "#pragma once\n#include <QFrame>\n#include \"picture.h\"\n"},
      {"app/main_window_layout.h", "#pragma once\n#include <QRect>\n"},
      {"app/main_window.h", "#pragma once\n#include \"main_window_layout.h\"\n#include \"load_turn.h\"\n"},
      {"app/startup.cpp", "#include \"main_window.h\"\n"},
  };
  for (const auto& [path, text] : base) {
    fs::create_directories((root / path).parent_path());
    std::ofstream(root / path) << text;
  }
  for (const auto& [path, text] : planted.files) {
    fs::create_directories((root / path).parent_path());
    std::ofstream(root / path) << "#pragma once\n";
  }
  fs::create_directories(root / "QtWidgets");
  std::ofstream(root / "QtWidgets" / "QWidget") << "";
  EXPECT_EQ(Violations(root, root / "QtWidgets"), std::vector<std::string>()) << "before the fault";
  for (const auto& [path, text] : planted.files) std::ofstream(root / path, std::ios::app) << text;
  const std::vector<std::string> wrong = Violations(root, root / "QtWidgets");
  ASSERT_FALSE(wrong.empty());
  for (const std::string& line : wrong) EXPECT_NE(line.find(planted.named), std::string::npos) << Lines(wrong);
  fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(
    Trees, PlantedFault,
    testing::Values(
        Planted{"toolkit_uses_turn",
                {{"toolkit/scroll_bar.h", "#include \"load_turn.h\"\n"}},
                "toolkit/ does not use turn/"},
        Planted{"turn_uses_the_window",
                {{"turn/turn_export.h", "#include \"main_window.h\"\n"}},
                "turn/ does not use app/"},
        Planted{"words_use_turn", {{"words/text.h", "#include \"load_turn.h\"\n"}}, "words/ does not use turn/"},
        Planted{"formats_use_turn",
                {{"formats/picture_read.cpp", "#include \"load_turn.h\"\n"}},
                "formats/ does not use turn/"},
        Planted{"render_uses_qt", {{"render/remap.cpp", "#include <QImage>\n"}}, "no Qt in render/"},
        Planted{"palette_uses_qt", {{"palette/dither.cpp", "#include <QColor>\n"}}, "no Qt in palette/"},
        Planted{"palette_uses_turn",
                {{"palette/palette.cpp", "#include \"load_turn.h\"\n"}},
                "palette/ does not use turn/"},
        Planted{"turn_builds_a_widget", {{"turn/png_file.cpp", "#include <QWidget>\n"}}, "turn/ builds no widget"},
        Planted{"layout_includes_the_window",
                {{"app/main_window_layout.cpp", "#include \"main_window.h\"\n"}},
                "app/main_window_layout.cpp includes \"main_window.h\": a file of app/ includes one above it"},
        Planted{"window_includes_start_up",
                {{"app/main_window_open.cpp", "#include \"startup.h\"\n"}, {"app/startup.h", ""}},
                "a file of app/ includes one above it"},
        Planted{"headers_in_a_circle",
                {{"turn/turn_request.h", "#include \"turn_failure.h\"\n"},
                 {"turn/turn_failure.h", "#include \"turn_request.h\"\n"}},
                "includes itself back"}),
    [](const testing::TestParamInfo<Planted>& row) { return std::string(row.param.name); });

}  // namespace
