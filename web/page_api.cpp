// What the web page calls: the command line's reader and cuts, run over the bytes of a file the
// user gave the page, with the finished files kept in memory instead of written to disk.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cut.h"
#include "recognition.h"
#include "version.h"

namespace {

D88File reader;
CutBuffer cutBuffer;

// Keeps the lines and the files of one input.
class MemoryOutput : public CutOutput {
 public:
  void printLine(const char* line) override { lines += line; }
  bool storeFile(const char* name, const unsigned char* bytes, std::int32_t length,
                 const CutDamage&) override {
    files.emplace_back(name, std::vector<unsigned char>(bytes, bytes + length));
    return true;
  }

  std::string lines;
  std::vector<std::pair<std::string, std::vector<unsigned char>>> files;
};

emscripten::val bytesOf(const unsigned char* data, std::size_t size) {
  // A copy that the page owns, independent of the module's memory.
  return emscripten::val::global("Uint8Array")
      .new_(emscripten::typed_memory_view(size, data))
      .call<emscripten::val>("slice");
}

// Why no image of the open input is a disk of the set: one line per image, or the note on a
// file without an image; empty when some image is recognised.
std::string explanation() {
  std::string why;
  for (std::int32_t index = 0; index < reader.imageCount(); ++index) {
    reader.selectImage(index);
    if (recognition::isRecognised(reader)) {
      return "";
    }
    why += "image " + std::to_string(index) + ": " + recognition::ofSelectedImage(reader) + "\n";
  }
  return reader.imageCount() == 0 ? recognition::noImage(reader.fileLength()) + "\n" : why;
}

// Cuts every disk of the set in `input` (the bytes of one file) as the command line does.
// Returns { lines: the program's standard output as Shift_JIS bytes, files: [{ name, data }]
// in the order cut, explanation: why no image is a disk of the set, or "" }.
emscripten::val cutInput(const std::string& input) {
  reader.openBytes(reinterpret_cast<const unsigned char*>(input.data()),
                   static_cast<std::int64_t>(input.size()));
  MemoryOutput output;
  cutEveryImage(reader, cutBuffer, output);
  emscripten::val files = emscripten::val::array();
  for (const auto& [name, data] : output.files) {
    emscripten::val file = emscripten::val::object();
    file.set("name", name);
    file.set("data", bytesOf(data.data(), data.size()));
    files.call<void>("push", file);
  }
  emscripten::val result = emscripten::val::object();
  result.set("lines", bytesOf(reinterpret_cast<const unsigned char*>(output.lines.data()),
                              output.lines.size()));
  result.set("files", files);
  result.set("explanation", explanation());
  reader.close();
  return result;
}

std::string version() {
  return marlsplitVersion;
}

}  // namespace

EMSCRIPTEN_BINDINGS(marlsplit) {
  emscripten::function("cutInput", &cutInput);
  emscripten::function("version", &version);
}
