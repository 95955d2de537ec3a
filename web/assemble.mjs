// Puts the web page together as one self-contained HTML file: the page, its styles, its script,
// and the code of its worker (the zip writer, the module's JavaScript and its WebAssembly as
// base64) all inline. The page's Content-Security-Policy allows exactly the inline script and
// style it holds, by their SHA-256 hashes.
// node assemble.mjs MODULE_JS OUTPUT_HTML (the WebAssembly lies beside MODULE_JS, as .wasm)
import { createHash } from "node:crypto";
import { readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const [moduleJs, output] = process.argv.slice(2);
const read = (path) => readFileSync(path, "utf8");
// A "</script" inside an inline script would end it early ("<\/script" means the same in a
// string or a regular expression); a "<!--" would change how the rest is read, so none may be.
const inline = (code) => {
  if (code.includes("<!--")) {
    throw new Error("<!-- in inline code");
  }
  return code.replace(/<\/script/gi, "<\\/script");
};
const hash = (content) => `'sha256-${createHash("sha256").update(content, "utf8").digest("base64")}'`;

const wasm = readFileSync(moduleJs.replace(/\.js$/, ".wasm")).toString("base64");
const workerCode = [
  read(join(here, "node_modules/fflate/umd/index.js")),
  read(moduleJs),
  `const marlsplitWasm = "${wasm}";`,
  read(join(here, "worker.js")),
].map(inline).join("\n;\n");

const style = `\n${read(join(here, "page.css"))}\n`;
const script = `\n${inline(read(join(here, "page.js")))}\n`;
const parts = {
  "/*STYLE*/": style,
  "/*WORKER*/": workerCode,
  "/*PAGE*/": script,
  "/*SCRIPT-HASH*/": hash(script),
  "/*STYLE-HASH*/": hash(style),
};
const template = read(join(here, "page.html"));
const seen = new Set();
const page = template.replace(/\/\*[A-Z-]+\*\//g, (marker) => {
  if (!(marker in parts) || seen.has(marker)) {
    throw new Error(`unexpected ${marker} in page.html`);
  }
  seen.add(marker);
  return parts[marker];
});
if (seen.size !== Object.keys(parts).length) {
  throw new Error("a marker is missing from page.html");
}
writeFileSync(output, page);
