// Times the cut of a D88 file inside the web page, opened from file:// in headless Chromium:
// performance.now() around the page's own cut of the file (in its worker, which reads the file
// a slice at a time and hands the files back), repeated; prints the median in microseconds. node bench/web_cut.mjs PAGE.html FILE.d88 [REPETITIONS]
import { existsSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

const require = createRequire(new URL("../web/package.json", import.meta.url));
const puppeteer = require("puppeteer-core");
const [page, input, repetitions = "21"] = process.argv.slice(2);

// The browser: CHROME_PATH when set, else the first chromium, then chromium-browser, on PATH.
function browserPath() {
  const folders = (process.env.PATH ?? "").split(":").filter(Boolean);
  const found = process.env.CHROME_PATH || ["chromium", "chromium-browser"]
    .flatMap((name) => folders.map((folder) => join(folder, name)))
    .find((path) => existsSync(path));
  if (!found) {
    throw new Error("no chromium or chromium-browser on PATH; CHROME_PATH names another browser");
  }
  return found;
}

const browser = await puppeteer.launch({
  executablePath: browserPath(),
  headless: true,
  args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--no-first-run"],
});
try {
  const tab = await browser.newPage();
  await tab.goto(pathToFileURL(page).href);
  await tab.waitForSelector("body[data-ready=true]", { timeout: 60000 });
  const times = await tab.evaluate(async (base64, count) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const file = new File([bytes], "input.d88");
    const spent = [];
    for (let i = 0; i < count; i++) {
      const start = performance.now();
      await window.marlsplit.cut(file);
      spent.push(performance.now() - start);
    }
    return spent;
  }, readFileSync(input).toString("base64"), Number(repetitions));
  times.sort((a, b) => a - b);
  console.log(Math.round(times[Math.floor(times.length / 2)] * 1000));
} finally {
  await browser.close();
}
