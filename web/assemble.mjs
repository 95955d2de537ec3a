// Puts the web page together as one self-contained HTML file: the page, its styles, the zip
// writer and the WebAssembly module (already inside its JavaScript) all inline.
// node assemble.mjs MODULE_JS OUTPUT_HTML
import { readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const [moduleJs, output] = process.argv.slice(2);
const read = (path) => readFileSync(path, "utf8");
// A "</script" inside an inline script would end it early.
const inline = (code) => code.replace(/<\/script/gi, "<\\/script");

const parts = {
  "/*STYLE*/": read(join(here, "page.css")),
  "/*FFLATE*/": inline(read(join(here, "node_modules/fflate/umd/index.js"))),
  "/*MODULE*/": inline(read(moduleJs)),
  "/*PAGE*/": inline(read(join(here, "page.js"))),
};
let page = read(join(here, "page.html"));
for (const [marker, content] of Object.entries(parts)) {
  const at = page.indexOf(marker);
  if (at < 0) {
    throw new Error(`no ${marker} in page.html`);
  }
  page = page.slice(0, at) + content + page.slice(at + marker.length);
}
writeFileSync(output, page);
