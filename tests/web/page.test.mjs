// The web page in headless Chromium, opened from file:// as a user opens the single HTML file:
// it is given files through its file input (or dropped on it), and what it shows and the zip it
// hands back are compared with what the command-line program prints and writes for the same
// files. Needs MARLSPLIT_PAGE (the page), MARLSPLIT_EXE (the program) and MAKE_SAMPLE_SET.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import {
  closeSync, copyFileSync, existsSync, mkdirSync, mkdtempSync, openSync, readFileSync, readdirSync, rmSync,
  statSync, truncateSync, writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { basename, join } from "node:path";
import { after, before, test } from "node:test";
import { pathToFileURL } from "node:url";
import { createRequire } from "node:module";

const require = createRequire(new URL("../../web/package.json", import.meta.url));
const puppeteer = require("puppeteer-core");
const { gzipSync, unzipSync, zipSync } = require("fflate");
const axeSource = readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");

const page = process.env.MARLSPLIT_PAGE;
const program = process.env.MARLSPLIT_EXE;
const work = mkdtempSync(join(tmpdir(), "marlsplit-web-"));
const timeout = 60000;
const shiftJis = new TextDecoder("shift_jis");
const sample = join(work, "SET.d88");
const diskBytes = 416688;  // one disk image of the sample set: header and 80 tracks of 5 records
let browser;

// The browser: CHROME_PATH when set, else the first chromium, then chromium-browser, on PATH.
function browserPath() {
  const folders = (process.env.PATH ?? "").split(":").filter(Boolean);
  const found = process.env.CHROME_PATH || ["chromium", "chromium-browser"]
    .flatMap((name) => folders.map((folder) => join(folder, name)))
    .find((path) => existsSync(path));
  assert.ok(found, "no chromium or chromium-browser on PATH; CHROME_PATH names another browser");
  return found;
}

before(async () => {
  browser = await puppeteer.launch({
    executablePath: browserPath(),
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking",
      "--disable-component-update", "--disable-sync", "--no-first-run", "--disable-quic"],
  });
  const made = spawnSync(process.env.MAKE_SAMPLE_SET, [sample]);
  assert.equal(made.status, 0);
});

after(async () => {
  await browser?.close();
  rmSync(work, { recursive: true, force: true });
});

// Writes an input of the tests; its path.
function writeInput(name, bytes) {
  const folder = join(work, "inputs");
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, name), bytes);
  return join(folder, name);
}

// The files in `folder`, by name.
function filesIn(folder) {
  const files = {};
  for (const name of readdirSync(folder)) {
    files[name] = new Uint8Array(readFileSync(join(folder, name)));
  }
  return files;
}

// Runs the program on each input in turn in one new folder; its standard output, standard
// error and files.
function runProgram(inputs) {
  const folder = mkdtempSync(join(work, "program-"));
  let lines = "";
  let errors = "";
  for (const input of inputs) {
    const run = spawnSync(program, [input], { cwd: folder });
    lines += shiftJis.decode(run.stdout);
    errors += run.stderr.toString("utf8");
  }
  return { lines, errors, files: filesIn(folder) };
}

// Runs the program once on all of `inputs` (written by writeInput, named by their file names
// alone, as the page names them) into a new folder: one run, in which the dumps of a disk
// combine. Its standard output, standard error and files.
function runProgramOnce(inputs) {
  const folder = mkdtempSync(join(work, "program-"));
  const run = spawnSync(program, ["-C", folder, ...inputs.map((input) => basename(input))],
    { cwd: join(work, "inputs") });
  return { lines: shiftJis.decode(run.stdout), errors: run.stderr.toString("utf8"), files: filesIn(folder) };
}

// Opens the page in a new tab with the given language at 1280×800 (or `width`×`height`), ready
// to cut; downloads go to a new folder of their own. `problems` gathers what goes wrong in the page and its worker:
// uncaught errors, console errors and Content-Security-Policy violations. Long tasks of the
// main thread are recorded from the start in window.longTasks.
async function openPage(language, { dark = false, width = 1280, height = 800 } = {}) {
  const context = await browser.createBrowserContext();
  const tab = await context.newPage();
  await tab.setViewport({ width, height });
  await tab.setExtraHTTPHeaders({ "Accept-Language": language });
  if (dark) {
    await tab.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
  }
  await tab.evaluateOnNewDocument((tag) => {
    Object.defineProperty(navigator, "languages", { get: () => [tag] });
    Object.defineProperty(navigator, "language", { get: () => tag });
    window.longTasks = [];
    new PerformanceObserver((entries) => {
      for (const entry of entries.getEntries()) {
        window.longTasks.push({ start: entry.startTime, duration: entry.duration });
      }
    }).observe({ type: "longtask", buffered: true });
    window.violations = [];
    document.addEventListener("securitypolicyviolation",
      (event) => window.violations.push(`${event.violatedDirective} ${event.blockedURI}`));
  }, language);
  const downloads = mkdtempSync(join(work, "downloads-"));
  const session = await browser.target().createCDPSession();
  await session.send("Browser.setDownloadBehavior",
    { behavior: "allow", downloadPath: downloads, browserContextId: context.id });
  const problems = [];
  tab.on("pageerror", (error) => problems.push(error.message));
  // The browser's own log of the page and of its worker: errors such as a blocked load or a
  // violated policy; and what their scripts write to the console as errors or warnings.
  const watch = async (source, client) => {
    source.on("console", (message) => {
      if (message.type() === "error" || message.type() === "warn") {
        problems.push(message.text());
      }
    });
    client.on("Log.entryAdded", ({ entry }) => {
      if (entry.level === "error" || entry.level === "warning") {
        problems.push(`${entry.source}: ${entry.text}`);
      }
    });
    // Reports the entries made before it too.
    await client.send("Log.enable");
  };
  await watch(tab, await tab.createCDPSession());
  tab.on("workercreated", (worker) => watch(worker, worker.client).catch((error) => problems.push(String(error))));
  await tab.goto(pathToFileURL(page).href, { timeout });
  await tab.waitForSelector("body[data-ready=true]", { timeout });
  const allProblems = async () => [...problems, ...await tab.evaluate(() => window.violations)];
  return { tab, context, downloads, allProblems };
}

// Gives the page `inputs` through its file input; waits until it has cut them all.
async function giveFiles(tab, inputs) {
  const done = await tab.evaluate(() => Number(document.body.dataset.cuts || 0));
  const input = await tab.$("#file-input");
  await input.uploadFile(...inputs);
  await tab.waitForFunction((count) => Number(document.body.dataset.cuts || 0) > count,
    { timeout }, done);
}

// Waits until the download `name` is complete in `downloads`; its bytes.
async function downloaded(downloads, name) {
  const path = join(downloads, name);
  const deadline = Date.now() + timeout;
  // Chromium writes a download under another name and renames it when it is complete.
  while (!existsSync(path) && Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  assert.ok(existsSync(path), `no ${name} downloaded: ${readdirSync(downloads)}`);
  return new Uint8Array(readFileSync(path));
}

// Clicks the zip button and waits until the zip `name` has been downloaded; its files.
async function downloadZip(tab, downloads, name) {
  assert.equal(await tab.$eval("#download-zip", (button) => button.hidden), false);
  await tab.click("#download-zip");
  return unzipSync(await downloaded(downloads, name));
}

function assertSameFiles(actual, expected) {
  assert.deepEqual(Object.keys(actual).sort(), Object.keys(expected).sort());
  for (const name of Object.keys(expected)) {
    assert.ok(Buffer.from(actual[name]).equals(Buffer.from(expected[name])), `${name} differs`);
  }
}

// Where the record of track `track`, sector `sector` begins in a disk of the sample set: its
// 16-byte header (C, H, R, N, the sector count, density, deleted flag, the status byte at 8, the
// data size at 14), then its 1024 bytes.
const record = (track, sector) => 688 + (track * 5 + sector - 1) * (16 + 1024);

// Disk A of the sample set with sectors the cut cannot read in full: track 72 sector 5 (the
// end of MB100) holds 300 bytes, and track 73 with track 74 sector 1 (the start of MA101) have
// other sector numbers; and a sector the dump marks with a data CRC error, track 71 sector 1
// (the start of MA100).
function damagedDiskA() {
  const disk = Buffer.from(readFileSync(sample).subarray(0, diskBytes));
  disk[record(71, 1) + 8] = 0xb0;
  disk.writeUInt16LE(300, record(72, 5) + 14);
  for (let sector = 1; sector <= 5; sector++) {
    disk[record(73, sector) + 2] = 0x20 + sector;
  }
  disk[record(74, 1) + 2] = 0x30;
  return writeInput("damaged.d88", disk);
}

// Disk A of the sample set as a dump that did not find the sectors `sectors` ([track, sector])
// leaves it: their records have other sector numbers, so the cut finds them missing.
function diskALacking(...sectors) {
  const disk = Buffer.from(readFileSync(sample).subarray(0, diskBytes));
  for (const [track, sector] of sectors) {
    disk[record(track, sector) + 2] = 0x20 + sector;
  }
  return disk;
}

const texts = (tab, selector) => tab.$$eval(selector, (nodes) => nodes.map((node) => node.textContent));

test("the sample set and a noise file, in Japanese: the reason with its numbers, the exact zip in view", async () => {
  // 1000 bytes of "x", its image-size field 1000, its media type 2D and its first track at 688:
  // every other track entry reads 0x78787878.
  const noiseBytes = Buffer.alloc(1000, 0x78);
  noiseBytes.writeInt32LE(1000, 0x1c);
  noiseBytes[0x1b] = 0;
  noiseBytes.writeInt32LE(688, 0x20);
  const noise = writeInput("noise.d88", noiseBytes);
  const { tab, context, downloads, allProblems } = await openPage("ja-JP");
  try {
    assert.equal(await tab.$eval("html", (node) => node.lang), "ja");
    assert.equal(await tab.$eval("#file-label", (node) => node.textContent), "ファイルを選ぶ");
    assert.equal(await tab.$eval("#file-label", (node) => node.htmlFor), "file-input");
    // Before anything is cut, no empty section, button or table shows.
    assert.equal(await tab.$eval("#results", (node) => node.hidden), true);
    assert.equal(await tab.$eval("#errors", (node) => node.offsetHeight), 0);
    await giveFiles(tab, [sample, noise]);
    const expected = runProgram([sample, noise]);
    assert.equal(await tab.$eval("#lines", (node) => node.textContent), expected.lines);
    assert.equal(await tab.$eval("#lines-box", (node) => node.open), false);
    assert.equal(await tab.$eval("#total", (node) => node.textContent), "82 個のファイルを切り出しました。");
    assert.deepEqual(await texts(tab, "#inputs li"), [
      "SET.d88: ディスク A、B、C、D、E、F、G、ファイル 82 個",
      "noise.d88: このセットのディスクはありません",
    ]);
    assert.deepEqual(await texts(tab, "#explanations > *"), [
      "noise.d88 にはこのセットのディスクがありません:",
      "イメージ 0: このイメージはこのセットのディスクとして読めません (ディスク番号のあるトラック 79 がイメージの外にあります)。ファイルが壊れていませんか？ " +
        "詳細: トラック 79 の位置 (オフセット 2021161080) がイメージの外を指しています。",
    ]);
    assert.deepEqual(await texts(tab, "#files h3"), ["A", "B", "C", "D", "E", "F", "G"].map((l) => `ディスク ${l}`));
    assert.equal(await tab.$$eval("#files tbody tr", (rows) => rows.length), 82);
    assert.equal(await tab.$$eval("#files .not-whole", (rows) => rows.length), 0);
    // The zip is the primary action, in view at once beside the summary.
    const box = await tab.$eval("#download-zip", (button) => {
      const { top, bottom, left, right } = button.getBoundingClientRect();
      return { top, bottom, left, right, text: button.textContent };
    });
    assert.ok(box.top >= 0 && box.bottom <= 800 && box.left >= 0 && box.right <= 1280, JSON.stringify(box));
    assert.equal(box.text, "SET.zip でまとめてダウンロード");
    assertSameFiles(await downloadZip(tab, downloads, "SET.zip"), expected.files);
    await tab.screenshot({ path: join(process.env.SCREENSHOT_DIR || work, "page-ja.png") });
    assert.deepEqual(await allProblems(), []);
  } finally {
    await context.close();
  }
});

test("the sample set followed by 1 GiB of zeros: the same zip, read in slices, the page never blocked", async () => {
  const big = join(work, "inputs", "SET-and-zeros.d88");
  mkdirSync(join(work, "inputs"), { recursive: true });
  copyFileSync(sample, big);
  const gib = 1024 ** 3;
  truncateSync(big, statSync(sample).size + gib);
  const { tab, context, downloads, allProblems } = await openPage("en-US");
  try {
    const given = await tab.evaluate(() => performance.now());
    await giveFiles(tab, [big]);
    const expected = runProgram([sample]);
    assertSameFiles(await downloadZip(tab, downloads, "SET-and-zeros.zip"), expected.files);
    assertSameFiles(runProgram([big]).files, expected.files);
    assert.deepEqual(await texts(tab, "#inputs li"), ["SET-and-zeros.d88: disks A, B, C, D, E, F, G; 82 files"]);
    // From the moment the file is given until the zip is made, no task holds the page for long.
    const longTasks = (await tab.evaluate(() => window.longTasks)).filter((task) => task.start >= given);
    assert.ok(longTasks.every((task) => task.duration <= 200), `long tasks: ${JSON.stringify(longTasks)}`);
    // The worker read a few blocks of the file, never more than 1 MiB at once, and its
    // module's memory stayed far below the file's size; so did the page's.
    const [figures] = await tab.evaluate(() => window.marlsplit.cutFigures);
    assert.equal(figures.size, statSync(big).size);
    assert.ok(figures.bytesRead < 8 * 1024 * 1024, `read ${figures.bytesRead} bytes`);
    assert.ok(figures.largestRead <= 1024 * 1024, `read ${figures.largestRead} bytes at once`);
    assert.ok(figures.heapBytes < 64 * 1024 * 1024, `module memory ${figures.heapBytes} bytes`);
    const pageHeap = await tab.evaluate(() => performance.memory.usedJSHeapSize);
    assert.ok(pageHeap < 64 * 1024 * 1024, `page heap ${pageHeap} bytes`);
    assert.deepEqual(await allProblems(), []);
  } finally {
    await context.close();
  }
});

test("no accessibility violation in light or dark colours, before and after a cut", async () => {
  // Disk A without track 71 sector 1, then damaged disk A: MA100 lacks that sector in both and
  // is not whole; MB100 and MA101 are made whole with sectors of the first. Then the other
  // disks of the set.
  const earlier = writeInput("earlier.d88", diskALacking([71, 1]));
  const damaged = damagedDiskA();
  const otherDisks = writeInput("disks-b-to-g.d88", readFileSync(sample).subarray(diskBytes));
  for (const dark of [false, true]) {
    const { tab, context, allProblems } = await openPage("en-US", { dark });
    try {
      const colours = await tab.evaluate(() => {
        const style = getComputedStyle(document.body);
        return [style.backgroundColor, style.color];
      });
      assert.deepEqual(colours, dark ? ["rgb(21, 22, 23)", "rgb(232, 232, 232)"]
        : ["rgb(255, 255, 255)", "rgb(27, 27, 27)"]);
      // Runtime evaluation by the test is not an inline script of the page: the page's policy
      // stays as it is.
      await tab.evaluate(axeSource);
      const check = () => tab.evaluate(async () => {
        const result = await axe.run(document, { resultTypes: ["violations"] });
        return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(" ")}`);
      });
      assert.deepEqual(await check(), []);
      await giveFiles(tab, [earlier, damaged, otherDisks, writeInput("tiny.d88", Buffer.alloc(10))]);
      assert.equal(await tab.$$eval("#files tbody tr", (rows) => rows.length), 82);
      assert.deepEqual(await texts(tab, "#files tr.not-whole button.file"), ["MA100"]);
      assert.deepEqual(await texts(tab, "#files tr.completed button.file"), ["MB100", "MA101"]);
      await tab.$eval("#lines-box", (node) => { node.open = true; });
      assert.deepEqual(await check(), []);
      assert.deepEqual(await allProblems(), []);
    } finally {
      await context.close();
    }
  }
});

test("a file holding disk A twice: the later image's files win, as in the program", async () => {
  const set = readFileSync(sample);
  const diskA = set.subarray(0, diskBytes);
  // Disk A with a byte of every sector changed, then disk A as it is.
  const changedA = Buffer.from(diskA);
  for (let at = 688 + 16 + 100; at < changedA.length; at += 1040) {
    changedA[at] ^= 0xff;
  }
  const twice = writeInput("twice.d88", Buffer.concat([changedA, diskA]));
  const twiceTheOtherWay = writeInput("twice-other.d88", Buffer.concat([diskA, changedA]));
  const { tab, context, downloads, allProblems } = await openPage("en-US");
  try {
    await giveFiles(tab, [twice]);
    const expected = runProgram([twice]);
    assertSameFiles(expected.files, runProgram([writeInput("a.d88", diskA)]).files);
    assert.equal(await tab.$eval("#lines", (node) => node.textContent), expected.lines);
    assert.deepEqual(await texts(tab, "#inputs li"), ["twice.d88: disks A, A; 10 files"]);
    assert.equal(await tab.$$eval("#files tbody tr", (rows) => rows.length), 10);
    assertSameFiles(await downloadZip(tab, downloads, "twice.zip"), expected.files);
    // One file on its own: the later image's too.
    await tab.click("#files button[aria-label='Download MA100']");
    assert.ok(Buffer.from(await downloaded(downloads, "MA100")).equals(Buffer.from(expected.files.MA100)));
    // The other order: the changed disk wins.
    await giveFiles(tab, [twiceTheOtherWay]);
    const other = runProgram([twiceTheOtherWay]);
    assert.notDeepEqual(other.files.MA100, expected.files.MA100);
    assertSameFiles(await downloadZip(tab, downloads, "twice-other.zip"), other.files);
    assert.deepEqual(await allProblems(), []);
  } finally {
    await context.close();
  }
});

test("files that are not whole are marked, their missing, short and marked sectors named as the program names them", async () => {
  const damaged = damagedDiskA();
  const expected = runProgram([damaged]);
  const named = new Map([...expected.errors.matchAll(/^marlsplit: (\S+): (.*)$/gm)].map((m) => [m[1], m[2]]));
  assert.deepEqual([...named.keys()], ["MA100", "MB100", "MA101"]);
  for (const [language, check] of [["en-US", "english"], ["ja-JP", "japanese"]]) {
    const { tab, context, downloads, allProblems } = await openPage(language);
    try {
      await giveFiles(tab, [damaged]);
      assert.equal(await tab.$$eval("#files tbody tr", (rows) => rows.length), 10);
      const marked = await tab.$$eval("#files tr.not-whole", (rows) => rows.map((row) =>
        [row.querySelector("button.file").textContent, row.querySelector(".badge").textContent,
          row.querySelector(".damage").textContent]));
      assert.deepEqual(marked.map(([name]) => name).sort(), [...named.keys()].sort());
      for (const [name, badge, damage] of marked) {
        if (check === "english") {
          assert.equal(badge, "Not whole");
          assert.equal(damage, named.get(name));
        } else {
          assert.equal(badge, "欠けあり");
          assert.equal(damage, {
            MA100: "トラック 71 のセクター 1 はダンプでデータの CRC エラーと記録されています。",
            MB100: "トラック 72 のセクター 5 が短すぎます (1024 バイトのうち 300 バイトだけ)。" +
              "5120 バイトのうち 724 バイトを 0 で埋めています。",
            MA101: "トラック 73 のセクター 1 からトラック 74 のセクター 1 までがありません。" +
              "7168 バイトのうち 6144 バイトを 0 で埋めています。",
          }[name]);
        }
      }
      assertSameFiles(await downloadZip(tab, downloads, "damaged.zip"), expected.files);
      assert.deepEqual(await allProblems(), []);
    } finally {
      await context.close();
    }
  }
});

// The sample set as a dump that marks two sectors of disk G with a data CRC error: track 70
// sector 4, in MB702, and track 7 sector 1, the first of ADPCM.
function damagedSetBytes() {
  const set = Buffer.from(readFileSync(sample));
  set[6 * diskBytes + record(70, 4) + 8] = 0xb0;
  set[6 * diskBytes + record(7, 1) + 8] = 0xb0;
  return set;
}

// The words that close a run of damagedSetBytes, in each language.
const damagedSetWords = {
  ja: [
    "セットのディスク A〜G がすべて揃っています。",
    "MB702: ディスク G のトラック 70 のセクター 4 は、ダンプしたソフトが不良と記録しています。" +
      "ダンプされたとおりのバイトを残しました。",
    "ADPCM: ディスク G のトラック 7 のセクター 1 は、ダンプしたソフトが不良と記録しています。" +
      "ダンプされたとおりのバイトを残しました。",
    "ディスク G をもう一度ダンプし (少なくともトラック 7、70)、両方のダンプを一緒に選んでください。" +
      "良いセクターを合わせて完全なファイルにします。",
  ],
  en: [
    "All seven disks of the set, A to G, are here.",
    "MB702: on disk G, the dumping tool marked track 70 sector 4 bad; the file holds the bytes as dumped.",
    "ADPCM: on disk G, the dumping tool marked track 7 sector 1 bad; the file holds the bytes as dumped.",
    "Dump disk G again (at least tracks 7, 70), then choose both dumps together: their good sectors " +
      "are combined into whole files.",
  ],
};

// What axe-core finds wrong in the page as it stands.
async function axeViolations(tab) {
  await tab.evaluate(axeSource);
  return tab.evaluate(async () => {
    const result = await axe.run(document, { resultTypes: ["violations"] });
    return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(" ")}`);
  });
}

// Where `selector` lies in the viewport, and how far the page is scrolled.
const placeOf = (tab, selector) => tab.$eval(selector, (node) => {
  const { top, bottom, left, right } = node.getBoundingClientRect();
  return { top, bottom, left, right, scrolled: window.scrollY };
});

// Japanese text the page itself says wrongly: "セクタ" for "セクター", and an ASCII full stop
// after Japanese (one that begins a file's extension, as in "。.d88", is none).
const japaneseSlips = (words) => [...words.matchAll(/セクタ(?!ー)|[\u3000-\u30ff\u3400-\u9fff\uff01-\uff9f]\.(?![A-Za-z0-9])/g)]
  .map((slip) => words.slice(Math.max(0, slip.index - 20), slip.index + 20));

test("a set with damaged files: the words that close the run, in the page's language, beside the zip and in view at once on a phone and a laptop, and said by the live region", async () => {
  const damaged = writeInput("damaged-set.d88", damagedSetBytes());
  const cases = [
    { language: "ja", width: 390, height: 844, total: "82 個のファイルを切り出しました。", joiner: "" },
    { language: "en", width: 390, height: 844, total: "82 files cut.", joiner: " " },
    { language: "ja", width: 1366, height: 768, total: "82 個のファイルを切り出しました。", joiner: "" },
    { language: "en", width: 1366, height: 768, total: "82 files cut.", joiner: " " },
  ];
  for (const { language, width, height, total, joiner } of cases) {
    const { tab, context, allProblems } = await openPage(language === "ja" ? "ja-JP" : "en-US", { width, height });
    try {
      await giveFiles(tab, [damaged]);
      const words = damagedSetWords[language];
      assert.deepEqual(await texts(tab, "#closing p"), words);
      assert.equal(await tab.$eval("#closing", (node) => node.className), "damaged");
      assert.equal(await tab.$eval("#total", (node) => node.textContent), total);
      // The live region says the count and then the same words.
      assert.deepEqual(await tab.$eval("#status", (node) =>
        [node.getAttribute("role"), node.getAttribute("aria-live"), node.textContent]),
      ["status", "polite", [total, ...words].join(joiner)]);
      // The words and the zip beside them are in view without scrolling.
      for (const selector of ["#closing", "#download-zip"]) {
        const place = await placeOf(tab, selector);
        assert.ok(place.scrolled === 0 && place.top >= 0 && place.bottom <= height && place.left >= 0 &&
          place.right <= width, `${selector} at ${width}×${height}: ${JSON.stringify(place)}`);
      }
      if (language === "ja") {
        assert.deepEqual(japaneseSlips(await tab.$eval("body", (body) => body.innerText)), []);
      }
      await tab.screenshot({ path: join(process.env.SCREENSHOT_DIR || work, `closing-${language}-${width}.png`) });
      assert.deepEqual(await axeViolations(tab), []);
      assert.deepEqual(await allProblems(), []);
    } finally {
      await context.close();
    }
  }
});

test("the words that close each choice of files: the set whole, in part across inputs, from a zip named by the zip, made whole by another dump, and none when no disk was found", async () => {
  const set = readFileSync(sample);
  const damagedBytes = damagedSetBytes();
  const whole = "All seven disks of the set, A to G, are here.";
  const batches = [
    { given: [sample], words: [whole], inputs: ["SET.d88: disks A, B, C, D, E, F, G; 82 files"], zip: "SET.zip" },
    // Disks A and G, each a file of its own: one run, worded once for both.
    { given: [writeInput("disk-a.d88", set.subarray(0, diskBytes)),
      writeInput("disk-g.d88", damagedBytes.subarray(6 * diskBytes))],
    words: ["Disks of the set found: A, G; missing: B to F.", ...damagedSetWords.en.slice(1)],
    inputs: [`disk-a.d88: disk A; ${filesCutFrom("a.d88", set.subarray(0, diskBytes))} files`,
      `disk-g.d88: disk G; ${filesCutFrom("g.d88", set.subarray(6 * diskBytes))} files`],
    zip: "disk-a.zip" },
    { given: [writeInput("set.zip", zipSync({ dumps: { "disk1.d88": damagedBytes } }))], words: damagedSetWords.en,
      inputs: ["set.zip:dumps/disk1.d88: disks A, B, C, D, E, F, G; 82 files"], zip: "set-marlsplit.zip" },
    // Disk G dumped well, then the damaged set: its marked sectors are taken from the good dump.
    { given: [writeInput("good-g.d88", set.subarray(6 * diskBytes)), writeInput("damaged-set.d88", damagedBytes)],
      words: [whole],
      inputs: [`good-g.d88: disk G; ${filesCutFrom("g.d88", set.subarray(6 * diskBytes))} files`,
        "damaged-set.d88: disks A, B, C, D, E, F, G; 82 files"],
      zip: "good-g.zip" },
    { given: [writeInput("zeros.d88", Buffer.alloc(100000))], words: [], inputs: ["zeros.d88: no disk of the set"] },
  ];
  const { tab, context, downloads, allProblems } = await openPage("en-US");
  try {
    for (const { given, words, inputs, zip } of batches) {
      await giveFiles(tab, given);
      assert.deepEqual(await texts(tab, "#closing p"), words);
      assert.equal(await tab.$eval("#closing", (node) => node.hidden), words.length === 0);
      assert.equal(await tab.$eval("#closing", (node) => node.classList.contains("damaged")), words.length > 1);
      const total = await tab.$eval("#total", (node) => node.textContent);
      assert.equal(await tab.$eval("#status", (node) => node.textContent), [total, ...words].join(" "));
      assert.deepEqual(await texts(tab, "#inputs li"), inputs);
      if (zip) {
        assert.equal(await tab.$eval("#download-zip", (button) => button.textContent), `Download all as ${zip}`);
        assert.equal(Object.keys(await downloadZip(tab, downloads, zip)).length,
          await tab.$$eval("#files tbody tr", (rows) => rows.length));
      } else {
        assert.equal(await tab.$eval("#download-zip", (button) => button.hidden), true);
      }
    }
    assert.deepEqual(await allProblems(), []);
  } finally {
    await context.close();
  }
});

test("two dumps of disk A chosen together, in a zip, or one in a zip and the other after it, each lacking a sector of MA100: combined as the program combines them, MA100 marked as made whole", async () => {
  // The first dump did not find track 71 sector 3; the second holds it, but did not find track
  // 71 sector 4, and marks its track 71 sector 5 with a data CRC error, the bytes it gave there
  // wrong: both taken from the first, named as one stretch.
  const firstBytes = diskALacking([71, 3]);
  const first = writeInput("a1.d88", firstBytes);
  const secondBytes = diskALacking([71, 4]);
  secondBytes[record(71, 5) + 8] = 0xb0;
  secondBytes[record(71, 5) + 16 + 7] ^= 0xff;
  const second = writeInput("a2.d88", secondBytes);
  const expected = runProgramOnce([first, second]);
  assert.ok(Buffer.from(expected.files.MA100).equals(Buffer.from(runProgram([sample]).files.MA100)));
  // The program's lines on MA100; the page says the same in English.
  const said = (errors) => [...errors.matchAll(/^marlsplit: MA100: (.*)$/gm)].map((m) => m[1]);
  assert.deepEqual(said(expected.errors), ["track 71 sector 3 missing; 1024 of 5120 bytes are zeros",
    "whole; track 71 sector 4 to track 71 sector 5 taken from image 0 of a1.d88"]);
  // Chosen next, a dump that lacks track 71 sector 5 too, then the second again: a run of its
  // own, in which MA100 takes sector 4 but stays not whole, as the first dump is no longer there.
  const third = writeInput("a3.d88", diskALacking([71, 5]));
  const expectedNext = runProgramOnce([third, second]);
  assert.deepEqual(said(expectedNext.errors), ["track 71 sector 5 missing; 1024 of 5120 bytes are zeros",
    "track 71 sector 5 has a data CRC error in the dump"]);
  // A zip's disk images are named by the zip and their paths in it, and so is the zip of every
  // file, never under the name of the zip chosen.
  const cases = [
    { language: "en-US", given: [first, second], badge: "Made whole from another dump",
      taken: "track 71 sector 4 to track 71 sector 5 taken from image 0 of a1.d88", notWhole: "Not whole",
      marks: "track 71 sector 5 has a data CRC error in the dump",
      takenNext: "track 71 sector 4 taken from image 0 of a3.d88", zip: "a1.zip" },
    // In the zip, a1.d88 comes first by its name, wherever it lies.
    { language: "ja-JP", given: [writeInput("dumps.zip", zipSync({ dumps: { "a2.d88": secondBytes }, "a1.d88": firstBytes }))],
      badge: "別のダンプで補完",
      taken: "トラック 71 のセクター 4 からトラック 71 のセクター 5 までは dumps.zip:a1.d88 のイメージ 0 から補いました。",
      notWhole: "欠けあり", marks: "トラック 71 のセクター 5 はダンプでデータの CRC エラーと記録されています。",
      takenNext: "トラック 71 のセクター 4 は a3.d88 のイメージ 0 から補いました。", zip: "dumps-marlsplit.zip" },
    // The zip's last disk image is kept for the file chosen after the zip, as for any input
    // that others follow.
    { language: "en-US", given: [writeInput("first-dump.zip", zipSync({ dumps: { "a1.d88": firstBytes } })), second],
      badge: "Made whole from another dump",
      taken: "track 71 sector 4 to track 71 sector 5 taken from image 0 of first-dump.zip:dumps/a1.d88",
      notWhole: "Not whole", marks: "track 71 sector 5 has a data CRC error in the dump",
      takenNext: "track 71 sector 4 taken from image 0 of a3.d88", zip: "first-dump-marlsplit.zip" },
  ];
  const marked = (tab, row) => tab.$$eval(`#files tr.${row}`, (rows) => rows.map((node) =>
    [...node.querySelectorAll("button.file, .badge, .damage, .taken")].map((shown) => shown.textContent)));
  for (const { language, given, badge, taken, notWhole, marks, takenNext, zip } of cases) {
    const { tab, context, downloads, allProblems } = await openPage(language);
    try {
      await giveFiles(tab, given);
      // What the list shows of MA100 is its final state: whole, not the first dump's gap.
      assert.equal(await tab.$$eval("#files tbody tr", (rows) => rows.length), 10);
      assert.deepEqual(await marked(tab, "not-whole"), []);
      assert.deepEqual(await marked(tab, "completed"), [["MA100", badge, taken]]);
      assert.equal(await tab.$$eval("#files .taken", (notes) => notes.length), 1);
      assert.equal(await tab.$eval("#lines", (node) => node.textContent), expected.lines);
      assertSameFiles(await downloadZip(tab, downloads, zip), expected.files);

      await giveFiles(tab, [third, second]);
      assert.deepEqual(await marked(tab, "not-whole"), [["MA100", notWhole, marks, takenNext]]);
      assert.deepEqual(await marked(tab, "completed"), []);
      assertSameFiles(await downloadZip(tab, downloads, "a3.zip"), expectedNext.files);
      assert.deepEqual(await allProblems(), []);
    } finally {
      await context.close();
    }
  }
});

test("three dumps of disk A whose good reads of MA100's first sector differ: MA100 holds what two of them give, as the program cuts it, and the sector is named in either language", async () => {
  const disk = diskALacking();
  const changed = Buffer.from(disk);
  changed[record(71, 1) + 16 + 100] ^= 0xff;
  const given = [writeInput("d1.d88", disk), writeInput("d2.d88", changed), writeInput("d3.d88", disk)];
  const expected = runProgramOnce(given);
  assert.ok(Buffer.from(expected.files.MA100).equals(Buffer.from(runProgram([sample]).files.MA100)));
  const english = "Good reads differ; the file holds track 71 sector 1 as image 0 of d3.d88 gives it (2 of 3 good reads)";
  assert.ok(expected.errors.includes(`marlsplit: MA100: ${english.replace("Good", "good")}\n`), expected.errors);
  const cases = [
    { language: "en-US", conflicts: english },
    { language: "ja-JP", conflicts: "トラック 71 のセクター 1 は正常な読み取りごとに内容が食い違います。" +
      "正常な読み取り 3 回のうち 2 回と同じ d3.d88 のイメージ 0 の内容を使いました。" },
  ];
  for (const { language, conflicts } of cases) {
    const { tab, context, downloads, allProblems } = await openPage(language);
    try {
      await giveFiles(tab, given);
      assert.deepEqual(await texts(tab, "#files .conflicts"), [conflicts]);
      assert.deepEqual(await texts(tab, "#files tr.not-whole, #files tr.completed"), []);
      assertSameFiles(await downloadZip(tab, downloads, "d1.zip"), expected.files);
      assert.deepEqual(await allProblems(), []);
    } finally {
      await context.close();
    }
  }
});

test("several files at once and drops: one set of files, and why an input holds no disk, said once", async () => {
  const set = readFileSync(sample);
  // The sample set's first disk with its number raised to 9: the byte of track 79, sector 5.
  const idByte = 688 + 79 * 5 * (16 + 1024) + 4 * (16 + 1024) + 16;
  const notOfTheSet = Buffer.from(set.subarray(0, diskBytes));
  assert.equal(notOfTheSet[idByte], 0);
  notOfTheSet[idByte] = 9;
  // Disk A alone, every sector changed: the sample set after it replaces its files.
  const earlierA = Buffer.from(set.subarray(0, diskBytes));
  for (let at = 688 + 16 + 100; at < earlierA.length; at += 1040) {
    earlierA[at] ^= 0xff;
  }
  const inputs = [
    writeInput("short.d88", Buffer.alloc(100, 0x78)),
    // Text long enough for a header, which no D88 image opens with.
    writeInput("notes.d88", Buffer.from("These are the disks of the set, dumped last spring.\n".repeat(20))),
    writeInput("ninth.d88", notOfTheSet),
    writeInput("zeros.d88", Buffer.alloc(100000)),
    writeInput("disk-a.d88", earlierA),
    sample,
  ];
  const { tab, context, downloads, allProblems } = await openPage("en-US");
  try {
    await giveFiles(tab, inputs);
    const expected = runProgram(inputs);
    assert.equal(await tab.$eval("#lines", (node) => node.textContent), expected.lines);
    assert.deepEqual(await texts(tab, "#inputs li"), [
      "short.d88: no disk of the set",
      "notes.d88: no disk of the set",
      "ninth.d88: no disk of the set",
      "zeros.d88: no disk of the set",
      "disk-a.d88: disk A; 10 files",
      "SET.d88: disks A, B, C, D, E, F, G; 82 files",
    ]);
    assert.deepEqual(await texts(tab, "#explanations > *"), [
      "short.d88 holds no disk of the set:",
      "The file's 100 bytes are too few for an image header (688 bytes).",
      "notes.d88 holds no disk of the set:",
      "The file does not begin as a D88 image does: it is no D88 file.",
      "ninth.d88 holds no disk of the set:",
      "image 0: This image is not a disk of the set (its disk number is none of the set's). Is it a disk of another program? Details: disk number 9 is above 7.",
      "zeros.d88 holds no disk of the set:",
      // 64 images found, one reason: the file's only image, found again and again.
      "image 0: This image is not a disk of the set (it has no track 79, where the disk number is). Is it empty, or a disk of another program? " +
        "Details: no track 79, where the disk number is kept." +
        "Image 0 has an image-size field of 0, so the scan finds it again and again at offset 0: " +
        "images 1 to 63 are that image once more.",
    ]);
    assert.equal(await tab.$eval("#total", (node) => node.textContent), "82 files cut.");
    // Named after the first input that held a disk.
    assertSameFiles(await downloadZip(tab, downloads, "disk-a.zip"), expected.files);

    // A file dropped anywhere on the page starts a new set of results.
    await tab.evaluate(() => {
      const files = new DataTransfer();
      files.items.add(new File([new Uint8Array(100)], "dropped.d88"));
      document.querySelector("h1").dispatchEvent(
        new DragEvent("drop", { dataTransfer: files, bubbles: true, cancelable: true }));
    });
    await tab.waitForFunction(() => document.body.dataset.cuts === "2", { timeout });
    assert.deepEqual(await texts(tab, "#explanations > *"), [
      "dropped.d88 holds no disk of the set:",
      "The file's 100 bytes are too few for an image header (688 bytes).",
    ]);
    assert.equal(await tab.$eval("#total", (node) => node.textContent), "No files were cut.");
    assert.equal(await tab.$eval("#download-zip", (button) => button.hidden), true);
    assert.equal(await tab.$eval("#lines-box", (node) => node.hidden), true);
    assert.equal(await tab.$$eval("#files table", (tables) => tables.length), 0);
    assert.deepEqual(await allProblems(), []);
  } finally {
    await context.close();
  }
});

// Disk A of the sample set, changed so that it is no disk of the set for each kind of reason, and
// what the page says of it: first in plain words, then the numbers the check saw, in English and
// in Japanese.
const trackEntry = 0x20 + 79 * 4;  // where the header lists track 79
const notDisks = [
  { name: "no-track.d88", change: (disk) => disk.writeUInt32LE(0, trackEntry),
    en: ["This image is not a disk of the set (it has no track 79, where the disk number is). Is it empty, or a disk of another program?", "no track 79, where the disk number is kept."],
    ja: ["このイメージはこのセットのディスクではありません (ディスク番号のあるトラック 79 がありません)。空のイメージか、別のソフトのディスクではありませんか？", "ディスク番号のあるトラック 79 がありません。"] },
  { name: "track-outside.d88", change: (disk) => disk.writeUInt32LE(500000, trackEntry),
    en: ["This image cannot be read as a disk of the set (its track 79, where the disk number is, lies outside it). Is the file damaged?",
      "track 79 lies outside the image (offset 500000)."],
    ja: ["このイメージはこのセットのディスクとして読めません (ディスク番号のあるトラック 79 がイメージの外にあります)。ファイルが壊れていませんか？", "トラック 79 の位置 (オフセット 500000) がイメージの外を指しています。"] },
  { name: "no-id-sector.d88", change: (disk) => { disk[record(79, 5) + 2] = 37; },
    en: ["This image is not a disk of the set (it has no disk-number sector). Is it a disk of another program?",
      "no sector C 39 H 1 R 5 N 3 on track 79; it holds: C 39 H 1 R 1 N 3, C 39 H 1 R 2 N 3, " +
        "C 39 H 1 R 3 N 3, C 39 H 1 R 4 N 3, C 39 H 1 R 37 N 3."],
    ja: ["このイメージはこのセットのディスクではありません (ディスク番号のセクターがありません)。別のソフトのディスクではありませんか？", "トラック 79 にセクター C 39 H 1 R 5 N 3 がありません。あるのは " +
      "C 39 H 1 R 1 N 3、C 39 H 1 R 2 N 3、C 39 H 1 R 3 N 3、C 39 H 1 R 4 N 3、C 39 H 1 R 37 N 3 です。"] },
  // The sector count of the track's first record, at 4 in its header.
  { name: "zero-count.d88", change: (disk) => disk.writeUInt16LE(0, record(79, 1) + 4),
    en: ["This image cannot be read as a disk of the set (its track 79 ends before the disk-number sector). Is the image damaged?", "the records of track 79 end at a sector count of 0 before sector C 39 H 1 R 5 N 3."],
    ja: ["このイメージはこのセットのディスクとして読めません (トラック 79 がディスク番号のセクターの前で終わっています)。イメージが壊れていませんか？",
    "トラック 79 のセクター一覧が、セクター数 0 の記録でセクター C 39 H 1 R 5 N 3 より前に終わっています。"] },
  { name: "empty-id-sector.d88", change: (disk) => disk.writeUInt16LE(0, record(79, 5) + 14),
    en: ["This image cannot be read as a disk of the set (its disk-number sector holds no data). Is the dump incomplete?", "sector C 39 H 1 R 5 N 3 is on track 79 but gives no data."],
    ja: ["このイメージはこのセットのディスクとして読めません (ディスク番号のセクターにデータがありません)。ダンプが不完全ではありませんか？", "トラック 79 のセクター C 39 H 1 R 5 N 3 にデータがありません。"] },
  { name: "ninth.d88", change: (disk) => { disk[record(79, 5) + 16] = 9; },
    en: ["This image is not a disk of the set (its disk number is none of the set's). Is it a disk of another program?", "disk number 9 is above 7."],
    ja: ["このイメージはこのセットのディスクではありません (ディスク番号がセットのものではありません)。別のソフトのディスクではありませんか？", "ディスク番号 9 が 7 を超えています。"] },
  { name: "marked-id-sector.d88", change: (disk) => { disk[record(79, 5) + 8] = 0xb0; },
    en: ["This image may be a disk of the set, but the dump could not read its disk-number sector, so it is not cut. Dump the disk again.",
    "the disk-number sector has a data CRC error in the dump (it reads 0), so the number cannot be trusted."],
    ja: ["このイメージはセットのディスクかもしれませんが、ダンプでディスク番号のセクターが読めていないため、切り出しません。ディスクをもう一度ダンプしてください。",
    "ディスク番号のセクターがダンプでデータの CRC エラーと記録されているため、読める番号 (0) は信用できません。"] },
];

test("why an image is no disk of the set: a plain sentence for each kind of reason, then the numbers the check saw", async () => {
  const inputs = notDisks.map(({ name, change }) => {
    const disk = Buffer.from(readFileSync(sample).subarray(0, diskBytes));
    change(disk);
    return writeInput(name, disk);
  });
  for (const [language, image, details] of [["en", "image 0: ", "Details: "], ["ja", "イメージ 0: ", "詳細: "]]) {
    const { tab, context, allProblems } = await openPage(language === "en" ? "en-US" : "ja-JP");
    try {
      await giveFiles(tab, inputs);
      const said = await tab.$$eval("#explanations li", (items) => items.map((item) =>
        [item.firstChild.textContent, item.querySelector(".details").textContent]));
      assert.deepEqual(said, notDisks.map((disk) => [image + disk[language][0], details + disk[language][1]]));
      assert.deepEqual(await texts(tab, "#explanations .explained"), notDisks.map(({ name }) =>
        language === "en" ? `${name} holds no disk of the set:` : `${name} にはこのセットのディスクがありません:`));
      assert.deepEqual(await allProblems(), []);
    } finally {
      await context.close();
    }
  }
});

test("a file beyond 2 GiB: a plain sentence, and the next file starts clean", async () => {
  const huge = join(work, "inputs", "huge.d88");
  mkdirSync(join(work, "inputs"), { recursive: true });
  closeSync(openSync(huge, "w"));
  truncateSync(huge, 3 * 1024 ** 3);
  const { tab, context, allProblems } = await openPage("ja-JP");
  try {
    await giveFiles(tab, [huge]);
    assert.deepEqual(await texts(tab, "#errors p"),
      ["huge.d88 は 2 GiB を超えています。プログラムと同じく、最初の 2 GiB だけを読みます。"]);
    assert.equal(await tab.$eval("#total", (node) => node.textContent), "ファイルは切り出されませんでした。");
    // Nothing was cut: no zip is offered.
    assert.equal(await tab.$eval("#download-zip", (button) => getComputedStyle(button).display), "none");
    await giveFiles(tab, [sample]);
    assert.deepEqual(await texts(tab, "#errors p"), []);
    assert.equal(await tab.$eval("#errors", (node) => node.offsetHeight), 0);
    assert.doesNotMatch(await tab.$eval("#status", (node) => node.textContent), /…/);
    assert.equal(await tab.$eval("#total", (node) => node.textContent), "82 個のファイルを切り出しました。");
    assert.deepEqual(await allProblems(), []);
  } finally {
    await context.close();
  }
});

// Disk `index` (0 for A) of the sample set with byte 100 of every sector's data xored with
// `flip`: a disk of the same number, all of whose files differ from the sample's.
function changedDisk(index, flip) {
  const disk = Buffer.from(readFileSync(sample).subarray(index * diskBytes, (index + 1) * diskBytes));
  for (let at = 688 + 16 + 100; at < disk.length; at += 1040) {
    disk[at] ^= flip;
  }
  return disk;
}

// The number of files the program cuts from `bytes`.
const filesCutFrom = (name, bytes) => Object.keys(runProgram([writeInput(name, bytes)]).files).length;

test("a zip among the files chosen: its .d88 and .d77 files, in any folder, cut in its place in the order of their names' code points, each named by the zip and its path in it", async () => {
  const set = readFileSync(sample);
  // In the order of their names' code points: "S" (U+0053), "e" (U+0065), "Ａ" (U+FF21), "💾"
  // (U+1F4BE); by UTF-16 units "💾" (0xD83D 0xDCBE) would come before "Ａ". The later of two images
  // of a disk gives its files, so each disk's files tell which image was cut last.
  const images = [
    ["SET.d88", set],
    ["extra/disk-a.D77", changedDisk(0, 0xff)],
    ["\uFF21.d88", changedDisk(1, 0x0f)],
    ["\u{1F4BE}.d88", changedDisk(1, 0xf0)],
  ];
  const zip = writeInput("sets.zip", zipSync({
    "\u{1F4BE}.d88": images[3][1],
    // Stored as it is rather than deflated.
    "SET.d88": [set, { level: 0 }],
    extra: { "disk-a.D77": images[1][1] },
    "\uFF21.d88": images[2][1],
    // Neither a file named .d88 or .d77 nor a folder, whatever its name, is cut.
    "notes.txt": changedDisk(2, 0xff),
    "disks.d88": {},
  }));
  // Chosen before and after the zip: disk E's files are the set's, disk D's are these. The name
  // of the image before begins as a zip does: a file that holds a disk is cut as it is.
  const diskE = changedDisk(4, 0xff);
  diskE.write("PK\x03\x04", 0, "latin1");
  const before = writeInput("before.d88", diskE);
  const after = writeInput("after.d88", changedDisk(3, 0xff));
  const expected = runProgram([before, ...images.map(([name, bytes]) => writeInput(name.split("/").pop(), bytes)), after]);
  const { tab, context, downloads, allProblems } = await openPage("en-US");
  try {
    await giveFiles(tab, [before, zip, after]);
    assert.deepEqual(await texts(tab, "#inputs li"), [
      `before.d88: disk E; ${filesCutFrom("e.d88", diskE)} files`,
      "sets.zip:SET.d88: disks A, B, C, D, E, F, G; 82 files",
      `sets.zip:extra/disk-a.D77: disk A; ${filesCutFrom("a.d88", images[1][1])} files`,
      `sets.zip:\uFF21.d88: disk B; ${filesCutFrom("b.d88", images[2][1])} files`,
      `sets.zip:\u{1F4BE}.d88: disk B; ${filesCutFrom("b.d88", images[3][1])} files`,
      `after.d88: disk D; ${filesCutFrom("d.d88", changedDisk(3, 0xff))} files`,
    ]);
    assert.equal(await tab.$eval("#lines", (node) => node.textContent), expected.lines);
    assert.deepEqual(await texts(tab, "#errors p"), []);
    // Named after the first input that held a disk.
    assertSameFiles(await downloadZip(tab, downloads, "before.zip"), expected.files);
    assert.deepEqual(await allProblems(), []);
  } finally {
    await context.close();
  }
});

test("the sample set as seven ImageDisk files, as one raw image, and in zips of them: the same 82 files as from the D88 set and as the program cuts from each, each input listed by its name", async () => {
  // make-sample-set writes SET-A.imd to SET-G.imd, and SET.img, the disks' sectors end to end.
  const inputs = join(work, "inputs");
  mkdirSync(inputs, { recursive: true });
  assert.equal(spawnSync(process.env.MAKE_SAMPLE_SET, ["--imd", join(inputs, "SET")]).status, 0);
  assert.equal(spawnSync(process.env.MAKE_SAMPLE_SET, ["--raw", join(inputs, "SET.img")]).status, 0);
  const letters = ["A", "B", "C", "D", "E", "F", "G"];
  const imdFiles = letters.map((l) => join(inputs, `SET-${l}.imd`));
  const raw = join(inputs, "SET.img");
  assert.equal(statSync(raw).size, 7 * 409600);
  const expected = runProgram([sample]);
  const imdLines = letters.map((l, disk) =>
    `disk ${l}; ${filesCutFrom(`${l}.imd`, readFileSync(imdFiles[disk]))} files`);
  // In a zip, in a folder, the last named in capitals, beside a file that is not cut.
  const inZip = letters.map((l) => l === "G" ? "SET-G.IMD" : `SET-${l}.imd`);
  const imdZip = writeInput("imd-set.zip", zipSync({
    notes: { "readme.txt": Buffer.from("the set\n") },
    imd: Object.fromEntries(inZip.map((name, disk) => [name, readFileSync(imdFiles[disk])])),
  }));
  const rawZip = writeInput("raw-set.zip", zipSync({ "SET.img": readFileSync(raw) }));
  // The program opens the zips as the page does: the same lines and files.
  const fromImdZip = runProgramOnce([imdZip]);
  const fromRawZip = runProgramOnce([rawZip]);
  for (const fromZip of [fromImdZip, fromRawZip]) {
    assert.equal(fromZip.errors, "");
    assertSameFiles(fromZip.files, expected.files);
  }
  assert.equal(fromImdZip.lines, runProgramOnce(imdFiles).lines);
  const allDisks = "disks A, B, C, D, E, F, G; 82 files";
  const cases = [
    { given: imdFiles, zip: "SET-A.zip", lines: runProgramOnce(imdFiles).lines,
      inputs: letters.map((l, disk) => `SET-${l}.imd: ${imdLines[disk]}`) },
    { given: [raw], zip: "SET.zip", lines: runProgram([raw]).lines, inputs: [`SET.img: ${allDisks}`] },
    { given: [imdZip], zip: "imd-set-marlsplit.zip", lines: fromImdZip.lines,
      inputs: inZip.map((name, disk) => `imd-set.zip:imd/${name}: ${imdLines[disk]}`) },
    { given: [rawZip], zip: "raw-set-marlsplit.zip", lines: fromRawZip.lines,
      inputs: [`raw-set.zip:SET.img: ${allDisks}`] },
  ];
  const { tab, context, downloads, allProblems } = await openPage("en-US");
  try {
    assert.equal(await tab.$eval("#file-label", (node) => node.textContent), "Choose files");
    // The picker offers every ending the programs' containers have, as the module gives them, in
    // either case, and zips.
    const accepted = await tab.$eval("#file-input", (node) => node.accept.split(","));
    const endings = await tab.evaluate(() => window.marlsplit.imageEndings);
    assert.deepEqual(endings, [".d88", ".d77", ".imd", ".img", ".scp", ".hfe"]);
    const offered = [...endings, ...endings.map((ending) => ending.toUpperCase()), ".zip", ".ZIP"];
    assert.ok(offered.every((ending) => accepted.includes(ending)), accepted.join());
    for (const { given, zip, lines, inputs: listed } of cases) {
      await giveFiles(tab, given);
      assert.deepEqual(await texts(tab, "#inputs li"), listed);
      assert.deepEqual(await texts(tab, "#errors p"), []);
      assert.equal(await tab.$eval("#total", (node) => node.textContent), "82 files cut.");
      assert.deepEqual(await texts(tab, "#closing p"), ["All seven disks of the set, A to G, are here."]);
      assert.equal(await tab.$eval("#lines", (node) => node.textContent), lines);
      assertSameFiles(await downloadZip(tab, downloads, zip), expected.files);
    }
    assert.deepEqual(await allProblems(), []);
  } finally {
    await context.close();
  }
});

test("flux captures of disk A, a SuperCard Pro file of three revolutions, an HFE file and a zip of both: cut in the worker to the lines and files the program cuts", async () => {
  const inputs = join(work, "inputs");
  mkdirSync(inputs, { recursive: true });
  for (const kind of ["--scp", "--hfe"]) {
    assert.equal(spawnSync(process.env.MAKE_SAMPLE_SET, [kind, join(inputs, "FLUX")]).status, 0);
  }
  const scp = join(inputs, "FLUX-A.scp");
  const hfe = join(inputs, "FLUX-A.hfe");
  // Each revolution of a capture is an image of the disk, listed as a D88 file's images are.
  const fluxZip = writeInput("flux.zip", zipSync({ "FLUX-A.SCP": readFileSync(scp), "FLUX-A.hfe": readFileSync(hfe) }));
  const cases = [
    { given: [scp], zip: "FLUX-A.zip", program: runProgramOnce([scp]), inputs: ["FLUX-A.scp: disks A, A, A; 10 files"] },
    { given: [hfe], zip: "FLUX-A.zip", program: runProgramOnce([hfe]), inputs: ["FLUX-A.hfe: disk A; 10 files"] },
    { given: [fluxZip], zip: "flux-marlsplit.zip", program: runProgramOnce([fluxZip]),
      inputs: ["flux.zip:FLUX-A.SCP: disks A, A, A; 10 files", "flux.zip:FLUX-A.hfe: disk A; 10 files"] },
  ];
  const diskA = runProgram([writeInput("a.d88", readFileSync(sample).subarray(0, 416688))]);
  const { tab, context, downloads, allProblems } = await openPage("en-US");
  try {
    for (const { given, zip, program, inputs: listed } of cases) {
      assert.equal(program.errors, "");
      assertSameFiles(program.files, diskA.files);
      await giveFiles(tab, given);
      assert.deepEqual(await texts(tab, "#inputs li"), listed);
      assert.deepEqual(await texts(tab, "#errors p"), []);
      assert.equal(await tab.$eval("#lines", (node) => node.textContent), program.lines);
      assertSameFiles(await downloadZip(tab, downloads, zip), program.files);
    }
    assert.deepEqual(await allProblems(), []);
  } finally {
    await context.close();
  }
});

// A SuperCard Pro capture with revolution `revolution` (from 1) of track `track` read wrong a
// tenth of the way round, where the track's first sector holds its data: 16 flux times each made
// a cell longer or shorter by turns, so the bits change while the clock holds; its header's
// checksum made anew, as a capture program writes it.
function misreadRevolution(scp, track, revolution) {
  const bytes = Buffer.from(scp);
  const header = bytes.readUInt32LE(0x10 + 4 * track);
  const entry = header + 4 + 12 * (revolution - 1);
  const start = header + bytes.readUInt32LE(entry + 8) + 2 * Math.floor(bytes.readUInt32LE(entry + 4) / 10);
  for (let i = 0; i < 16; i++) {
    bytes.writeUInt16BE(bytes.readUInt16BE(start + 2 * i) + (i % 2 ? -80 : 80), start + 2 * i);
  }
  let sum = 0;
  for (let i = 0x10; i < bytes.length; i++) {
    sum = (sum + bytes[i]) >>> 0;
  }
  bytes.writeUInt32LE(sum, 0x0c);
  return bytes;
}

test("a capture whose last revolution misreads MA100's first sector: the sector taken from the revolution before, named by its number in either language, as the program cuts it", async () => {
  const inputs = join(work, "inputs");
  mkdirSync(inputs, { recursive: true });
  assert.equal(spawnSync(process.env.MAKE_SAMPLE_SET, ["--scp", join(inputs, "WHOLE")]).status, 0);
  const capture = writeInput("misread.scp", misreadRevolution(readFileSync(join(inputs, "WHOLE-A.scp")), 71, 3));
  const expected = runProgramOnce([capture]);
  const english = "track 71 sector 1 taken from revolution 2 of misread.scp";
  assert.equal(expected.errors, `marlsplit: MA100: whole; ${english}\n`);
  assert.ok(Buffer.from(expected.files.MA100).equals(Buffer.from(runProgram([sample]).files.MA100)));
  const cases = [
    { language: "en-US", taken: english },
    { language: "ja-JP", taken: "トラック 71 のセクター 1 は misread.scp の 2 周目から補いました。" },
  ];
  for (const { language, taken } of cases) {
    const { tab, context, downloads, allProblems } = await openPage(language);
    try {
      await giveFiles(tab, [capture]);
      assert.deepEqual(await texts(tab, "#files tr.completed .taken"), [taken]);
      assert.equal(await tab.$eval("#lines", (node) => node.textContent), expected.lines);
      assertSameFiles(await downloadZip(tab, downloads, "misread.zip"), expected.files);
      assert.deepEqual(await allProblems(), []);
    } finally {
      await context.close();
    }
  }
});

// A signature and 2,000 bytes of "A" after it: read as a D88 file, an image that declares
// 0x41414141 bytes, cut off by far.
const signed = (...signature) => Buffer.concat([Buffer.from(signature), Buffer.alloc(2000, 0x41)]);

// Files of which nothing is cut, and what the page says of each, in English and in Japanese.
const notCut = [
  { name: "set.d88.gz", bytes: () => gzipSync(readFileSync(sample)),
    en: "set.d88.gz is a gzip file: extract the .d88, .imd or .img files from it first.",
    ja: "set.d88.gz は gzip 形式の圧縮ファイルです。中の .d88、.imd、.img ファイルを取り出してから選んでください。" },
  { name: "set.7z", bytes: () => signed(0x37, 0x7a, 0xbc, 0xaf, 0x27, 0x1c, 0x00, 0x04),
    en: "set.7z is a 7z archive: extract the .d88, .imd or .img files from it first.",
    ja: "set.7z は 7z 形式の書庫です。中の .d88、.imd、.img ファイルを取り出してから選んでください。" },
  { name: "set.rar", bytes: () => signed(...Buffer.from("Rar!\x1a\x07\x01\x00", "latin1")),
    en: "set.rar is a RAR archive: extract the .d88, .imd or .img files from it first.",
    ja: "set.rar は RAR 形式の書庫です。中の .d88、.imd、.img ファイルを取り出してから選んでください。" },
  { name: "set.lzh", bytes: () => signed(0x2a, 0x3f, ...Buffer.from("-lh5-")),
    en: "set.lzh is an LZH archive: extract the .d88, .imd or .img files from it first.",
    ja: "set.lzh は LZH 形式の書庫です。中の .d88、.imd、.img ファイルを取り出してから選んでください。" },
  { name: "papers.zip",
    bytes: () => zipSync({ "readme.txt": Buffer.from("disks\n"), "SET.d88.bak": readFileSync(sample), "disks.d88": {} }),
    en: "papers.zip is a zip archive that holds no .d88, .d77, .imd, .img, .scp or .hfe file.",
    ja: "papers.zip は zip 書庫ですが、.d88、.d77、.imd、.img、.scp、.hfe のファイルが入っていません。" },
  // A zip in a zip is not opened: it is said to be one, as the program says it.
  { name: "outer.zip", bytes: () => zipSync({ sets: { "inner.d88": zipSync({ "SET.d88": readFileSync(sample) }) } }),
    en: "outer.zip:sets/inner.d88 is a zip archive: extract the .d88, .imd or .img files from it first.",
    ja: "outer.zip:sets/inner.d88 は zip 形式の書庫です。" +
      "中の .d88、.imd、.img ファイルを取り出してから選んでください。" },
  { name: "broken.zip", bytes: () => signed(0x50, 0x4b, 0x03, 0x04),
    en: "broken.zip is a zip archive this page cannot open (invalid zip data): " +
      "extract the .d88, .imd or .img files from it first.",
    ja: "broken.zip は zip 書庫ですが、このページでは開けません (invalid zip data)。" +
      "中の .d88、.imd、.img ファイルを取り出してから選んでください。" },
  { name: "short.d88", bytes: () => Buffer.alloc(100, 0x78),
    en: "short.d88 holds no disk image: choose the .d88, .imd or .img files of the set.",
    ja: "short.d88 にはディスクイメージが入っていません。このセットの .d88、.imd、.img ファイルを選んでください。" },
  // A disk image of a format that cannot hold a disk of the set, told by its size.
  { name: "set.hdm", bytes: () => Buffer.alloc(1261568, 0xe5),
    en: "set.hdm is a PC-98 2HD image (1.2 MB); the disks of this set are 2D (400 KB a disk).",
    ja: "set.hdm は PC-98 の 2HD イメージ (1.2 MB) です。このセットのディスクは 2D (1 枚 400 KB) です。" },
  // Disk A up to its 300,000th byte: too little of it for its disk number to be read.
  { name: "partial.d88", bytes: () => readFileSync(sample).subarray(0, 300000),
    en: "partial.d88 is cut off, as a download that stopped leaves a file: 116,688 of the 416,688 bytes " +
      "of image 0 are missing. Download or copy it again.",
    ja: "partial.d88 は途中で切れています (イメージ 0 の 416,688 バイトのうち 116,688 バイトがありません)。" +
      "ダウンロードが途中で止まるとこうなります。もう一度ダウンロードするかコピーしてください。" },
];

test("archives, compressed files, a zip without disk images, a file without an image and one cut off: said plainly, and no zip offered", async () => {
  const inputs = notCut.map(({ name, bytes }) => writeInput(name, bytes()));
  for (const language of ["en", "ja"]) {
    const { tab, context, allProblems } = await openPage(language === "en" ? "en-US" : "ja-JP");
    try {
      await giveFiles(tab, inputs);
      assert.deepEqual(await texts(tab, "#errors p"), notCut.map((file) => file[language]));
      assert.equal(await tab.$eval("#total", (node) => node.textContent), language === "en"
        ? "No files were cut." : "ファイルは切り出されませんでした。");
      assert.equal(await tab.$eval("#download-zip", (button) => button.hidden), true);
      assert.equal(await tab.$eval("#download-zip", (button) => getComputedStyle(button).display), "none");
      assert.deepEqual(await allProblems(), []);
    } finally {
      await context.close();
    }
  }
});

// The first `disks` disks of the sample set, the image-size field of the last of them (the 4
// bytes at offset 28 of its header, little endian) set to `size`.
function sizedSet(disks, size) {
  const bytes = Buffer.from(readFileSync(sample).subarray(0, disks * diskBytes));
  bytes.writeUInt32LE(size, (disks - 1) * diskBytes + 28);
  return bytes;
}

test("an image cut off, as a download that stopped leaves it or by an image-size field of 2^31 or more, chosen as it is or in a zip: said plainly with the program's numbers, the rest of it cut", async () => {
  const cases = [
    // The sample set up to its 2,800,000th byte: disk G, its last image, lacks its end.
    { language: "en-US", name: "cut-off.d88", bytes: readFileSync(sample).subarray(0, 2800000), inZip: false,
      said: "image 6 is cut off; 116,816 of its 416,688 bytes are missing",
      message: "cut-off.d88 is cut off, as a download that stopped leaves a file: 116,816 of the " +
        "416,688 bytes of image 6 are missing. Download or copy it again." },
    { language: "ja-JP", name: "cut-off.d88", bytes: readFileSync(sample).subarray(0, 2800000), inZip: true,
      said: "image 6 is cut off; 116,816 of its 416,688 bytes are missing",
      message: "cut-off.zip:cut-off.d88 は途中で切れています (イメージ 6 の 416,688 バイトのうち 116,816 バイトがありません)。" +
        "ダウンロードが途中で止まるとこうなります。もう一度ダウンロードするかコピーしてください。" },
    // An image-size field is an unsigned count of bytes, however large: disks A and B, B saying it
    // holds 2^31 bytes, or 2^32 - 16 bytes. Each is cut all the same.
    { language: "en-US", name: "sized-2gib.d88", bytes: sizedSet(2, 0x80000000), inZip: false,
      said: "image 1 is cut off; 2,147,066,960 of its 2,147,483,648 bytes are missing",
      message: "sized-2gib.d88 is cut off, as a download that stopped leaves a file: 2,147,066,960 of the " +
        "2,147,483,648 bytes of image 1 are missing. Download or copy it again." },
    { language: "ja-JP", name: "sized-4gib.d88", bytes: sizedSet(2, 0xfffffff0), inZip: true,
      said: "image 1 is cut off; 4,294,550,592 of its 4,294,967,280 bytes are missing",
      message: "sized-4gib.zip:sized-4gib.d88 は途中で切れています (イメージ 1 の 4,294,967,280 バイトのうち 4,294,550,592 " +
        "バイトがありません)。ダウンロードが途中で止まるとこうなります。もう一度ダウンロードするかコピーしてください。" },
  ];
  for (const { language, name, bytes, inZip, said, message } of cases) {
    const file = writeInput(name, bytes);
    const expected = runProgram([file]);
    assert.equal(expected.errors, `marlsplit: ${file}: ${said}\n`);
    assert.notDeepEqual(Object.keys(expected.files), []);
    const zipName = name.replace(/\.d88$/, ".zip");
    const input = inZip ? writeInput(zipName, zipSync({ [name]: bytes })) : file;
    // Named after the file chosen; after a zip chosen, never under the zip's own name.
    const downloadName = inZip ? zipName.replace(/\.zip$/, "-marlsplit.zip") : zipName;
    const { tab, context, downloads, allProblems } = await openPage(language);
    try {
      await giveFiles(tab, [input]);
      assert.deepEqual(await texts(tab, "#errors p"), [message]);
      assertSameFiles(await downloadZip(tab, downloads, downloadName), expected.files);
      assert.deepEqual(await allProblems(), []);
    } finally {
      await context.close();
    }
  }
});

test("a capture cut short, chosen as it is or in a zip, and a set zipped on a Mac: the capture said cut off with the tracks the program names, never asked whether it is another program's disk; the Mac's metadata passed over", async () => {
  const inputs = join(work, "inputs");
  mkdirSync(inputs, { recursive: true });
  assert.equal(spawnSync(process.env.MAKE_SAMPLE_SET, ["--scp", join(inputs, "CUT")]).status, 0);
  // The first 9,000,000 bytes of disk A's capture, as a download that stopped leaves it.
  const cut = writeInput("cut.scp", readFileSync(join(inputs, "CUT-A.scp")).subarray(0, 9000000));
  const said = runProgram([cut]).errors.match(/ is cut off: it holds tracks (\d+) to (\d+) of the (\d+) its table lists\n$/);
  assert.ok(said, "the program says the capture is cut off");
  const [, lowest, highest, listed] = said;
  const cutZip = writeInput("cut.zip", zipSync({ "cut.scp": readFileSync(cut) }));
  const macZip = writeInput("mac.zip", zipSync({
    "SET.d88": readFileSync(sample),
    "__MACOSX/._SET.d88": Buffer.from("\x00\x05\x16\x07\x00\x02\x00\x00Mac OS X        ", "latin1"),
    "._notes.d88": Buffer.alloc(4096, 0),
  }));
  const fromMacZip = runProgramOnce([macZip]);
  assert.equal(fromMacZip.errors, "");
  assertSameFiles(fromMacZip.files, runProgram([sample]).files);
  const cases = [
    { language: "en-US", given: cut, errors: [`cut.scp is cut off, as a download that stopped leaves a file: ` +
      `it holds tracks ${lowest} to ${highest} of the ${listed} its table lists. Download or copy it again.`] },
    { language: "ja-JP", given: cutZip, errors: [`cut.zip:cut.scp は途中で切れています (トラック ${lowest}〜${highest} ` +
      `しかありません。トラック表には ${listed} トラックあります)。ダウンロードが途中で止まるとこうなります。` +
      "もう一度ダウンロードするかコピーしてください。"] },
    { language: "en-US", given: macZip, errors: [] },
  ];
  for (const { language, given, errors } of cases) {
    const { tab, context, downloads, allProblems } = await openPage(language);
    try {
      await giveFiles(tab, [given]);
      assert.deepEqual(await texts(tab, "#errors p"), errors);
      assert.equal(await tab.$eval("#explanations", (node) => node.hidden), true, "no reason asked");
      if (given === macZip) {
        assert.deepEqual(await texts(tab, "#inputs li"), ["mac.zip:SET.d88: disks A, B, C, D, E, F, G; 82 files"]);
        assertSameFiles(await downloadZip(tab, downloads, "mac-marlsplit.zip"), fromMacZip.files);
      }
      assert.deepEqual(await allProblems(), []);
    } finally {
      await context.close();
    }
  }
});

test("the page's own words: セクター, never セクタ, and no ASCII full stop after Japanese", async () => {
  // The page as it is delivered, but for the worker's code: the program's own words are not the
  // page's, and its WebAssembly is base64.
  const delivered = readFileSync(page, "utf8").replace(/<script type="text\/plain" id="worker-code">[^]*?<\/script>/, "");
  assert.match(delivered, /セクター/);
  assert.deepEqual(japaneseSlips(delivered), []);
  // The check finds both slips.
  assert.equal(japaneseSlips("セクタ 1 を読みます。.d88 を選んでください.").length, 2);
});
