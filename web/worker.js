// The page's worker: runs the cut (the program's own code in WebAssembly) and makes the zip, so
// that the page itself never waits on either. Put together by assemble.mjs after fflate, the
// module's JavaScript (createMarlsplitModule) and the WebAssembly bytes (marlsplitWasm, base64).
//
// Messages in: { id, kind: "cut", file, name, run, othersFollow }, { id, kind: "zip", files: [{
// name, data }] } and { id, kind: "unzip", file }. The files cut with one run number make one
// run: the dumps of a disk among them combine, and with none of another run; name is the input's
// name in the run, and othersFollow tells that more files of the run follow this one
// (page_api.cpp, cutSliceFile).
// Messages out: { kind: "ready", version }, { id, kind: "progress", image, count, disk },
// { id, kind: "cut", result } (see page_api.cpp, plus bytesRead, largestRead, heapBytes and
// closing, the words that close the run as it stands: page_api.cpp, closingWords),
// { id, kind: "zip", zip }, { id, kind: "unzip", files: [{ name, data }] }, and
// { id, kind: "failed", message } for a request that failed, or without an id when the module
// could not start.

const wasmBinary = Uint8Array.from(atob(marlsplitWasm), (c) => c.charCodeAt(0));
let currentId = null;
let currentRun = null;
const loading = createMarlsplitModule({
  wasmBinary,
  // The module's own messages go nowhere: the page reports what it needs.
  print: () => {},
  printErr: () => {},
  onProgress: (image, count, disk) => postMessage({ id: currentId, kind: "progress", image, count, disk }),
});

function fail(id, error) {
  postMessage({ id, kind: "failed", message: String((error && error.message) || error) });
}

function cut(module, id, { file, name, run, othersFollow }) {
  if (run !== currentRun) {
    module.beginRun();
    currentRun = run;
  }
  currentId = id;
  module.sliceFile = file;
  module.bytesRead = 0;
  module.largestRead = 0;
  module.readFailure = "";
  module.sliceBlocks = [];
  try {
    const result = module.cutSliceFile(name, othersFollow);
    result.bytesRead = module.bytesRead;
    result.largestRead = module.largestRead;
    result.readFailure = module.readFailure;
    result.heapBytes = module.HEAPU8 ? module.HEAPU8.length : 0;
    result.closing = module.closingWords();
    const transfer = [result.lines.buffer, ...result.files.map((entry) => entry.data.buffer)];
    postMessage({ id, kind: "cut", result }, transfer);
  } finally {
    module.sliceFile = null;
    module.sliceBlocks = [];
    currentId = null;
  }
}

function zip(id, files) {
  const entries = {};
  for (const { name, data } of files) {
    entries[name] = [data, { level: 6 }];
  }
  const bytes = fflate.zipSync(entries);
  postMessage({ id, kind: "zip", zip: bytes }, [bytes.buffer]);
}

// Whether a zip entry is a disk image to cut: a file, in any folder, whose name ends as the
// programs' containers' files do (the module's imageEndings: .d88, .d77, .imd, .img, .scp,
// .hfe), in any case, as zip/zip_archive.h reads them. A folder's entry ends in "/" and so is
// never one, nor is the metadata a Mac zips beside each file: its AppleDouble file "._NAME",
// under __MACOSX/.
let imageEndings = [];
const isMacMetadata = (name) => name.startsWith("__MACOSX/") || /(^|[/\\])\._[^/\\]*$/.test(name);
const lowerAscii = (name) => name.replace(/[A-Z]/g, (letter) => letter.toLowerCase());
const isDiskImageName = (name) =>
  imageEndings.some((ending) => lowerAscii(name).endsWith(ending)) && !isMacMetadata(name);

// Orders names by their Unicode code points. JavaScript's own comparison goes by UTF-16 units,
// which puts a character above U+FFFF before one of U+E000 to U+FFFF.
function byCodePoints(a, b) {
  const left = Array.from(a, (c) => c.codePointAt(0));
  const right = Array.from(b, (c) => c.codePointAt(0));
  for (let i = 0; i < Math.min(left.length, right.length); i++) {
    if (left[i] !== right[i]) {
      return left[i] - right[i];
    }
  }
  return left.length - right.length;
}

// The disk images a zip holds, ordered by their names' code points (the order they are cut in,
// the same wherever the zip was made); its other entries are not even inflated.
function unzip(id, file) {
  const bytes = new Uint8Array(new FileReaderSync().readAsArrayBuffer(file));
  const entries = fflate.unzipSync(bytes, { filter: (entry) => isDiskImageName(entry.name) });
  const files = Object.keys(entries).sort(byCodePoints).map((name) => ({ name, data: entries[name] }));
  postMessage({ id, kind: "unzip", files }, files.map((entry) => entry.data.buffer));
}

loading.then(
  (module) => {
    onmessage = (event) => {
      const { id, kind } = event.data;
      try {
        if (kind === "cut") {
          cut(module, id, event.data);
        } else if (kind === "zip") {
          zip(id, event.data.files);
        } else if (kind === "unzip") {
          unzip(id, event.data.file);
        }
      } catch (error) {
        fail(id, error);
      }
    };
    imageEndings = module.imageEndings();
    postMessage({ kind: "ready", version: module.version(), endings: imageEndings });
  },
  (error) => fail(null, error));
