// The web page in headless Chromium, opened from file:// as a user opens the single HTML file:
// it is given files through its file input, and what it shows and the zip it hands back are
// compared with what the command-line program prints and writes for the same files.
// Needs MARLSPLIT_PAGE (the page), MARLSPLIT_EXE (the program) and MAKE_SAMPLE_SET.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { pathToFileURL } from "node:url";
import { createRequire } from "node:module";

const require = createRequire(new URL("../../web/package.json", import.meta.url));
const puppeteer = require("puppeteer-core");
const { unzipSync } = require("fflate");

const page = process.env.MARLSPLIT_PAGE;
const program = process.env.MARLSPLIT_EXE;
const work = mkdtempSync(join(tmpdir(), "marlsplit-web-"));
const timeout = 60000;
const shiftJis = new TextDecoder("shift_jis");
let browser;

before(async () => {
  browser = await puppeteer.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking",
      "--disable-component-update", "--disable-sync", "--no-first-run", "--disable-quic"],
  });
  const sample = join(work, "SET.d88");
  const made = spawnSync(process.env.MAKE_SAMPLE_SET, [sample]);
  assert.equal(made.status, 0);
});

after(async () => {
  await browser?.close();
  rmSync(work, { recursive: true, force: true });
});

// Runs the program on each input in turn in one new folder; its standard output and files.
function runProgram(inputs) {
  const folder = mkdtempSync(join(work, "program-"));
  let lines = "";
  for (const input of inputs) {
    const run = spawnSync(program, [input], { cwd: folder });
    lines += shiftJis.decode(run.stdout);
  }
  const files = {};
  for (const name of readdirSync(folder)) {
    files[name] = new Uint8Array(readFileSync(join(folder, name)));
  }
  return { lines, files };
}

// Opens the page in a new tab with the given languages, ready to cut; downloads go to a new
// folder of their own.
async function openPage(language) {
  const context = await browser.createBrowserContext();
  const tab = await context.newPage();
  await tab.setExtraHTTPHeaders({ "Accept-Language": language });
  await tab.evaluateOnNewDocument((tag) => {
    Object.defineProperty(navigator, "languages", { get: () => [tag] });
    Object.defineProperty(navigator, "language", { get: () => tag });
  }, language);
  const downloads = mkdtempSync(join(work, "downloads-"));
  const session = await browser.target().createCDPSession();
  await session.send("Browser.setDownloadBehavior",
    { behavior: "allow", downloadPath: downloads, browserContextId: context.id });
  const problems = [];
  tab.on("pageerror", (error) => problems.push(error.message));
  await tab.goto(pathToFileURL(page).href, { timeout });
  await tab.waitForSelector("body[data-ready=true]", { timeout });
  return { tab, context, downloads, problems };
}

// Gives the page `inputs` through its file input; waits until it has cut them all.
async function giveFiles(tab, inputs) {
  const before = await tab.$eval("#status", (node) => node.textContent);
  const input = await tab.$("#file-input");
  await input.uploadFile(...inputs);
  await tab.waitForFunction((old) => {
    const status = document.querySelector("#status").textContent;
    return status !== old && /cut|切り出しました/.test(status) && !/…/.test(status);
  }, { timeout }, before);
}

async function downloadZip(tab, downloads, name) {
  assert.equal(await tab.$eval("#download-zip", (button) => button.disabled), false);
  await tab.click("#download-zip");
  const path = join(downloads, name);
  const deadline = Date.now() + timeout;
  while (!existsSync(path) && Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  assert.ok(existsSync(path), `no ${name} downloaded`);
  await new Promise((resolve) => setTimeout(resolve, 200));
  return unzipSync(new Uint8Array(readFileSync(path)));
}

function assertSameFiles(actual, expected) {
  assert.deepEqual(Object.keys(actual).sort(), Object.keys(expected).sort());
  for (const name of Object.keys(expected)) {
    assert.ok(Buffer.from(actual[name]).equals(Buffer.from(expected[name])), `${name} differs`);
  }
}

test("the sample set is cut as the program cuts it and handed back as SET.zip; drops work", async () => {
  const { tab, context, downloads, problems } = await openPage("en-US");
  try {
    assert.equal(await tab.$eval("#file-input", (input) => input.multiple), true);
    assert.equal(await tab.$eval("#download-zip", (button) => button.disabled), true);
    const sample = join(work, "SET.d88");
    await giveFiles(tab, [sample]);
    const expected = runProgram([sample]);
    const lines = await tab.$eval("#lines", (node) => node.textContent);
    assert.equal(lines, expected.lines);
    assert.match(lines, /^Disk A を認識しました\.\ncutting \.\.\. MA100\n/);
    assert.equal(await tab.$$eval("#files tbody tr", (rows) => rows.length), 82);
    assertSameFiles(await downloadZip(tab, downloads, "SET.zip"), expected.files);
    // A file dropped anywhere on the page is taken as well.
    await tab.evaluate(() => {
      const files = new DataTransfer();
      files.items.add(new File([new Uint8Array(100)], "dropped.d88"));
      document.querySelector("h1").dispatchEvent(
        new DragEvent("drop", { dataTransfer: files, bubbles: true, cancelable: true }));
    });
    await tab.waitForFunction(() => document.querySelectorAll("#explanations li").length === 1,
      { timeout });
    assert.equal(await tab.$eval("#explanations li", (item) => item.textContent),
      "dropped.d88 holds no disk of the set:\n" +
        "no image: the file's 100 bytes are too few for an image header");
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

test("several files at once: one set of files, and why an input holds no disk, in Japanese", async () => {
  const sample = readFileSync(join(work, "SET.d88"));
  // The sample set's first disk with its number raised to 9: the byte of track 79, sector 5.
  const idByte = 688 + 79 * 5 * (16 + 1024) + 4 * (16 + 1024) + 16;
  const notOfTheSet = Buffer.from(sample.subarray(0, 416688));
  assert.equal(notOfTheSet[idByte], 0);
  notOfTheSet[idByte] = 9;
  // Disk A alone, every sector changed: the sample set after it replaces its files.
  const earlierA = Buffer.from(sample.subarray(0, 416688));
  for (let at = 688 + 16 + 100; at < earlierA.length; at += 1040) {
    earlierA[at] ^= 0xff;
  }
  const inputs = [
    ["noise.d88", Buffer.alloc(100, 0x78)],
    ["ninth.d88", notOfTheSet],
    ["disk-a.d88", earlierA],
    ["SET.d88", sample],
  ].map(([name, bytes]) => {
    const folder = join(work, "inputs");
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, name), bytes);
    return join(folder, name);
  });
  const { tab, context, downloads, problems } = await openPage("ja-JP");
  try {
    assert.equal(await tab.$eval("html", (node) => node.lang), "ja");
    assert.equal(await tab.$eval("#file-label", (node) => node.textContent), ".d88 ファイルを選ぶ");
    assert.equal(await tab.$eval("#file-label", (node) => node.htmlFor), "file-input");
    await giveFiles(tab, inputs);
    const expected = runProgram(inputs);
    assert.equal(await tab.$eval("#lines", (node) => node.textContent), expected.lines);
    const explanations = await tab.$$eval("#explanations li", (items) => items.map((item) => item.textContent));
    assert.deepEqual(explanations, [
      "noise.d88 にはこのセットのディスクがありません:\n" +
        "no image: the file's 100 bytes are too few for an image header",
      "ninth.d88 にはこのセットのディスクがありません:\nimage 0: no, disk number 9 is above 7",
    ]);
    assertSameFiles(await downloadZip(tab, downloads, "noise.zip"), expected.files);
    await tab.screenshot({ path: join(process.env.SCREENSHOT_DIR || work, "page-ja.png"), fullPage: false });
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});
