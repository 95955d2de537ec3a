// The page: takes disk images (D88, ImageDisk or raw), or zips of them, from the file input or
// dropped anywhere, has its worker cut each in turn with the program's own code (compiled to
// WebAssembly) into one set of files (a zip's disk images in the zip's place), the dumps of a disk
// among them combined as the program combines the inputs of one run, says plainly when a file is
// cut off or holds no disk image, and shows the result first: how many files were cut, the words
// every front end closes a run with (whether the set is all there, which files are not whole and
// what to do) beside the zip of every file, each input with the disks found in it, the files by
// disk, then the program's lines on demand. Nothing leaves the page.
(function () {
  "use strict";

  // The reader addresses the first 2 GiB of its input.
  const addressedBytes = 2 ** 31;

  const id = (sector) => `C ${sector.c} H ${sector.h} R ${sector.r} N ${sector.n}`;
  const list = (items, joiner) => items.join(joiner);

  const texts = {
    en: {
      intro: "Cuts the data files out of disk images of the seven-disk set (disks A to G), " +
        "as the marlsplit program does. Give it .d88, .imd, .img, .scp or .hfe files, or a zip of them. " +
        "Several dumps of a disk given together combine: a sector one lacks is taken from another.",
      choose: "Choose files",
      drop: "or drop them anywhere on this page.",
      results: "Result",
      lines: "What the program says",
      privacy: "Your files never leave this computer: the page works offline, and sends nothing anywhere.",
      loading: "Loading…",
      ready: "Ready.",
      working: (name) => `Cutting ${name}…`,
      opening: (name) => `Opening ${name}…`,
      progress: (name, image, count, disk) =>
        `Cutting ${name}: image ${image + 1} of ${count}` +
        (disk >= 0 ? `, disk ${letter(disk)}…` : "…"),
      total: (count) => count === 0 ? "No files were cut." : `${count} file${count === 1 ? "" : "s"} cut.`,
      // The closing sentences follow one another as English sentences do.
      sentenceJoiner: " ",
      input: (name, disks, count) => disks.length === 0
        ? `${name}: no disk of the set`
        : `${name}: disk${disks.length === 1 ? "" : "s"} ${list(disks, ", ")}; ` +
          (count === 0 ? "no files" : `${count} file${count === 1 ? "" : "s"}`),
      zip: (name) => `Download all as ${name}`,
      disk: (letterOfDisk) => `Disk ${letterOfDisk}`,
      name: "Name",
      size: "Size (bytes)",
      download: (name) => `Download ${name}`,
      notWhole: "Not whole",
      completed: "Made whole from another dump",
      // The program's own words for the sectors no dump gave (describeDamage).
      damage: (file) => file.zeroBytes > 0
        ? `${file.damageWords}; ${file.zeroBytes} of ${file.data.length} bytes are zeros`
        : file.damageWords,
      // The program's own words (describeTaken).
      taken: (file) => file.takenWords,
      // The program's own words (describeConflicts), after its line's lead.
      conflicts: (file) => `Good reads differ; the file holds ${file.conflictWords}`,
      gapJoiner: ", ",
      noDisk: (name) => `${name} holds no disk of the set:`,
      images: (first, last) => first === last ? `image ${first}` : `images ${first} to ${last}`,
      // Why an image is not a disk of the set: its plain words come from the module, then these.
      details: (reason) => `Details: ${reason}.`,
      reasons: {
        noTrack: (r) => `no track ${r.track}, where the disk number is kept`,
        trackOutside: (r) => `track ${r.track} lies outside the image (offset ${r.offset})`,
        noIdSector: (r) => `no sector ${id(r.idSector)} on track ${r.track}; ` +
          (r.records.length === 0 ? "the track holds no records" : `it holds: ${list(r.records.map(id), ", ")}`),
        zeroCountFirst: (r) => `the records of track ${r.track} end at a sector count of 0 before ` +
          `sector ${id(r.idSector)}` +
          (r.records.length === 0 ? "" : `; before it: ${list(r.records.map(id), ", ")}`),
        idSectorEmpty: (r) => `sector ${id(r.idSector)} is on track ${r.track} but gives no data`,
        numberAbove: (r) => `disk number ${r.number} is above ${r.highest}`,
        numberMarkedBad: (r) => `the disk-number sector has ${r.markWords} in the dump ` +
          `(it reads ${r.number}), so the number cannot be trusted`,
      },
      reasonLine: (images, reason) => `${images}: ${reason}`,
      noImage: (n) => `The file's ${n} bytes are too few for an image header (${headerSize} bytes).`,
      notD88: "The file does not begin as a D88 image does: it is no D88 file.",
      zeroSize: (image, offset, last) => `Image ${image} has an image-size field of 0, so the scan ` +
        `finds it again and again at offset ${offset}` +
        (last > image ? `: images ${image + 1} to ${last} are that image once more.` : "."),
      overrun: (image, bytes) => `Image ${image} runs past the end of the file by ${bytes} bytes.`,
      moreImages: (at) => `More than 64 images: only the first 64 are read; more start at offset ${at}.`,
      trailing: (bytes) => `${bytes} bytes after the last image, too few for an image header.`,
      tooLarge: (name) => `${name} is larger than 2 GiB: only its first 2 GiB are read, as the program reads it.`,
      readError: (name, why) => `${name} could not be read in places (${why}); ` +
        "the files cut from it hold zeros where it could not be read.",
      cutFailed: (name, why) => `${name} could not be cut: ${why}`,
      archive: (name, kind) => `${name} is ${kind.words}: extract the .d88, .imd or .img files from it first.`,
      zipUnreadable: (name, why) => `${name} is a zip archive this page cannot open (${why}): ` +
        "extract the .d88, .imd or .img files from it first.",
      zipWithoutImage: (name) => `${name} is a zip archive that holds no .d88, .d77, .imd, .img, .scp or .hfe file.`,
      noImageAtAll: (name) => `${name} holds no disk image: choose the .d88, .imd or .img files of the set.`,
      otherFormat: (name, format) =>
        `${name} is ${format.english}; the disks of this set are 2D (${format.diskKilobytes} KB a disk).`,
      cutOff: (name, image, missing, size) => `${name} is cut off, as a download that stopped ` +
        `leaves a file: ${missing} of the ${size} bytes of image ${image} are missing. ` +
        "Download or copy it again.",
      // A flux capture whose table lists tracks past its end (page_api.cpp, captureCutOffOf).
      captureCutOff: (name, capture) => `${name} is cut off, as a download that stopped leaves a ` +
        "file: it holds " + (capture.heldAsRange
        ? `tracks ${capture.lowestHeld} to ${capture.highestHeld} of the ${capture.listed} its table lists. `
        : `${capture.held} of the ${capture.listed} tracks its table lists. `) +
        "Download or copy it again.",
      captureWithoutMemory: (name) => `${name} could not be cut: there is not enough memory to ` +
        "hold the capture. Close other tabs or programs, then choose it again.",
      zipFailed: (why) => `The zip could not be made: ${why}`,
      moduleFailed: (why) => `The page could not start its cutter: ${why}`,
      failed: (why) => `Something went wrong: ${why}`,
      workerStopped: "the cutter stopped unexpectedly",
    },
    ja: {
      intro: "7 枚組のディスク (A〜G) のイメージから、marlsplit プログラムと同じように" +
        "データファイルを切り出します。.d88、.imd、.img、.scp、.hfe ファイルか、その zip を選んでください。" +
        "同じディスクのダンプをいくつか一緒に選ぶと、ひとつに欠けているセクターを別のダンプから補います。",
      choose: "ファイルを選ぶ",
      drop: "またはこのページのどこかにドロップしてください。",
      results: "結果",
      lines: "プログラムの出力",
      privacy: "ファイルはこのコンピューターの外に出ません。このページはオフラインで動き、どこにも何も送りません。",
      loading: "読み込み中…",
      ready: "準備ができました。",
      working: (name) => `${name} を切り出しています…`,
      opening: (name) => `${name} を開いています…`,
      progress: (name, image, count, disk) =>
        `${name} を切り出しています: イメージ ${image + 1} / ${count}` +
        (disk >= 0 ? ` (ディスク ${letter(disk)})…` : "…"),
      total: (count) => count === 0 ? "ファイルは切り出されませんでした。" : `${count} 個のファイルを切り出しました。`,
      // Japanese sentences follow one another without a space.
      sentenceJoiner: "",
      input: (name, disks, count) => disks.length === 0
        ? `${name}: このセットのディスクはありません`
        : `${name}: ディスク ${list(disks, "、")}、` +
          (count === 0 ? "ファイルはありません" : `ファイル ${count} 個`),
      zip: (name) => `${name} でまとめてダウンロード`,
      disk: (letterOfDisk) => `ディスク ${letterOfDisk}`,
      name: "名前",
      size: "サイズ (バイト)",
      download: (name) => `${name} をダウンロード`,
      notWhole: "欠けあり",
      completed: "別のダンプで補完",
      damage: (file) => file.zeroBytes > 0
        ? `${describeDamage(file)}。${file.data.length} バイトのうち ${file.zeroBytes} バイトを 0 で埋めています。`
        : `${describeDamage(file)}。`,
      taken: (file) => `${describeTaken(file.taken)}。`,
      conflicts: (file) => `${file.conflicts.map((stretch) => text.conflictStretch(stretch, stretch.to)).join(text.gapJoiner)}。`,
      conflictStretch: (from, to) => (to
        ? `${sectorName(from)} から${sectorName(to)} までは正常な読み取りごとに内容が食い違います。それぞれ`
        : `${sectorName(from)} は正常な読み取りごとに内容が食い違います。`) +
        `正常な読み取り ${from.reads} 回のうち ${from.agreeing} 回と同じ ${text.source(from, "の")}内容を使いました`,
      takenStretch: (from, to) => to
        ? `${sectorName(from)} から${sectorName(to)} までは ${text.source(from, "から")}補いました`
        : `${sectorName(from)} は ${text.source(from, "から")}補いました`,
      // Where a copy came from, with the particle after it: "a.scp の 2 周目から" for a capture's
      // revolution (counted from 1), "a.d88 のイメージ 0 から" for an image.
      source: (from, particle) => from.revolution
        ? `${from.input} の ${from.revolutionNumber} 周目${particle}`
        : `${from.input} のイメージ ${from.image} ${particle}`,
      missing: (from, to) => to
        ? `${sectorName(from)} から${sectorName(to)} までがありません`
        : `${sectorName(from)} がありません`,
      short: (gap) => `${sectorName(gap)} が短すぎます (${gap.bytesAsked} バイトのうち ${gap.bytesRead} バイトだけ)`,
      marked: (gap) => `${sectorName(gap)} はダンプで${markName(gap.status)}と記録されています`,
      marks: { 0xa0: "ID の CRC エラー", 0xb0: "データの CRC エラー", 0xe0: "アドレスマークなし",
        0xf0: "データマークなし", other: (status) => `エラー (0x${hex(status)})` },
      sector: (gap) => `トラック ${gap.track} のセクター ${gap.sector}`,
      gapJoiner: "。",
      noDisk: (name) => `${name} にはこのセットのディスクがありません:`,
      images: (first, last) => first === last ? `イメージ ${first}` : `イメージ ${first}〜${last}`,
      details: (reason) => `詳細: ${reason}。`,
      reasons: {
        noTrack: (r) => `ディスク番号のあるトラック ${r.track} がありません`,
        trackOutside: (r) => `トラック ${r.track} の位置 (オフセット ${r.offset}) がイメージの外を指しています`,
        noIdSector: (r) => `トラック ${r.track} にセクター ${id(r.idSector)} がありません。` +
          (r.records.length === 0 ? "このトラックにはセクターがひとつもありません"
            : `あるのは ${list(r.records.map(id), "、")} です`),
        zeroCountFirst: (r) => `トラック ${r.track} のセクター一覧が、セクター数 0 の記録でセクター ` +
          `${id(r.idSector)} より前に終わっています` +
          (r.records.length === 0 ? "" : `。その前にあるのは ${list(r.records.map(id), "、")} です`),
        idSectorEmpty: (r) => `トラック ${r.track} のセクター ${id(r.idSector)} にデータがありません`,
        numberAbove: (r) => `ディスク番号 ${r.number} が ${r.highest} を超えています`,
        numberMarkedBad: (r) => `ディスク番号のセクターがダンプで${markName(r.status)}と記録されているため、` +
          `読める番号 (${r.number}) は信用できません`,
      },
      reasonLine: (images, reason) => `${images}: ${reason}`,
      noImage: (n) => `ファイルが ${n} バイトしかなく、イメージのヘッダー (${headerSize} バイト) に足りません。`,
      notD88: "ファイルの先頭が D88 イメージのヘッダーになっていないため、D88 ファイルではありません。",
      zeroSize: (image, offset, last) => `イメージ ${image} のイメージサイズ欄が 0 のため、` +
        `同じイメージがオフセット ${offset} に何度も見つかります` +
        (last > image ? ` (イメージ ${image + 1}〜${last} もこれと同じです)。` : "。"),
      overrun: (image, bytes) => `イメージ ${image} はファイルの終わりを ${bytes} バイト越えています。`,
      moreImages: (at) => `イメージが 64 個を超えています。読むのは最初の 64 個だけで、オフセット ${at} からもまだ続いています。`,
      trailing: (bytes) => `最後のイメージの後ろに ${bytes} バイトありますが、イメージのヘッダーには足りません。`,
      tooLarge: (name) => `${name} は 2 GiB を超えています。プログラムと同じく、最初の 2 GiB だけを読みます。`,
      readError: (name, why) => `${name} の一部を読めませんでした (${why})。` +
        "切り出したファイルの、読めなかった部分は 0 になっています。",
      cutFailed: (name, why) => `${name} を切り出せませんでした: ${why}`,
      archive: (name, kind) => `${name} は ${kind.format} 形式の${kind.compressed ? "圧縮ファイル" : "書庫"}です。` +
        "中の .d88、.imd、.img ファイルを取り出してから選んでください。",
      zipUnreadable: (name, why) => `${name} は zip 書庫ですが、このページでは開けません (${why})。` +
        "中の .d88、.imd、.img ファイルを取り出してから選んでください。",
      zipWithoutImage: (name) => `${name} は zip 書庫ですが、.d88、.d77、.imd、.img、.scp、.hfe のファイルが入っていません。`,
      noImageAtAll: (name) => `${name} にはディスクイメージが入っていません。このセットの .d88、.imd、.img ファイルを選んでください。`,
      otherFormat: (name, format) =>
        `${name} は ${format.japanese} です。このセットのディスクは 2D (1 枚 ${format.diskKilobytes} KB) です。`,
      cutOff: (name, image, missing, size) => `${name} は途中で切れています (イメージ ${image} の ` +
        `${size} バイトのうち ${missing} バイトがありません)。ダウンロードが途中で止まるとこうなります。` +
        "もう一度ダウンロードするかコピーしてください。",
      captureCutOff: (name, capture) => `${name} は途中で切れています (` + (capture.heldAsRange
        ? `トラック ${capture.lowestHeld}〜${capture.highestHeld} しかありません。`
        : `${capture.held} トラックしかありません。`) +
        `トラック表には ${capture.listed} トラックあります)。ダウンロードが途中で止まるとこうなります。` +
        "もう一度ダウンロードするかコピーしてください。",
      captureWithoutMemory: (name) => `${name} を切り出せませんでした。キャプチャを読み込むだけの` +
        "メモリーがありません。ほかのタブやプログラムを閉じてから、もう一度選んでください。",
      zipFailed: (why) => `zip を作れませんでした: ${why}`,
      moduleFailed: (why) => `切り出し機能を開始できませんでした: ${why}`,
      failed: (why) => `エラーが発生しました: ${why}`,
      workerStopped: "切り出し機能が予期せず止まりました",
    },
  };
  const language = (navigator.languages || [navigator.language || "en"])
    .some((tag) => String(tag).toLowerCase().startsWith("ja")) ? "ja" : "en";
  const text = texts[language];
  let headerSize = 688;

  const letter = (disk) => String.fromCharCode(65 + disk);
  const sectorName = (gap) => text.sector(gap);
  const element = (name) => document.getElementById(name);
  const make = (tag, content, className) => {
    const node = document.createElement(tag);
    if (content !== undefined) {
      node.textContent = content;
    }
    if (className) {
      node.className = className;
    }
    return node;
  };
  const utf8 = new TextDecoder("utf-8");
  const sizeFormat = new Intl.NumberFormat(language);
  const messageOf = (error) => String((error && error.message) || error);

  // The results of the latest batch of inputs. Files by name: a later one of a name, from a
  // later image or a later input, replaces the earlier one, as the program's later cut does;
  // what a file shows is so the state the batch left it in. The batch is one run of the worker
  // (`run`), so that the dumps of a disk in it combine, and with those of no other batch.
  let files = new Map();
  let inputs = [];
  let lines = "";
  let zipName = "marlsplit.zip";
  // The names of the files chosen, in lower case, and the words that close the run as its latest
  // cut left them: { set, damage }, each a list of sentences { japanese, english }.
  let chosenNames = new Set();
  let closing = { set: [], damage: [] };
  let batches = 0;
  let run = 0;
  const cutFigures = [];

  function showError(message) {
    element("errors").append(make("p", message));
  }

  function setStatus(message) {
    element("status").textContent = message;
  }

  function fillTexts() {
    document.documentElement.lang = language;
    for (const node of document.querySelectorAll("[data-text]")) {
      node.textContent = text[node.dataset.text];
    }
  }

  // The worker, made from the code the page carries, and the requests it has not answered.
  let worker = null;
  let workerReady = null;
  let nextRequest = 1;
  const pending = new Map();

  function startWorker() {
    const code = element("worker-code").textContent;
    const url = URL.createObjectURL(new Blob([code], { type: "text/javascript" }));
    worker = new Worker(url);
    URL.revokeObjectURL(url);
    workerReady = new Promise((resolve, reject) => {
      worker.onmessage = (event) => {
        const message = event.data;
        if (message.kind === "ready") {
          resolve(message);
          return;
        }
        if (message.kind === "failed" && message.id === null) {
          reject(new Error(message.message));
          return;
        }
        const request = pending.get(message.id);
        if (!request) {
          return;
        }
        if (message.kind === "progress") {
          request.onProgress?.(message);
          return;
        }
        pending.delete(message.id);
        if (message.kind === "failed") {
          request.reject(new Error(message.message));
        } else {
          request.resolve(message);
        }
      };
      // The worker itself failed (it could not start, or ran out of memory): every request it
      // held fails, and the next one gets a new worker.
      worker.onerror = (event) => {
        event.preventDefault();
        const why = new Error(event.message || text.workerStopped);
        reject(why);
        restartWorker(why);
      };
    });
    return workerReady;
  }

  function restartWorker(why) {
    worker?.terminate();
    worker = null;
    for (const request of pending.values()) {
      request.reject(why);
    }
    pending.clear();
  }

  async function ask(kind, data, transfer, onProgress) {
    if (!worker) {
      startWorker();
    }
    await workerReady;
    return new Promise((resolve, reject) => {
      const requestId = nextRequest++;
      pending.set(requestId, { resolve, reject, onProgress });
      worker.postMessage({ id: requestId, kind, ...data }, transfer || []);
    });
  }

  // Cuts one input in the worker, as an input of the current run (`othersFollow` when more of the
  // run follow it, which may take its sectors); after a failure the worker is made anew, so that
  // nothing of it is left for the next input (nor the sectors of the run's earlier inputs).
  async function cutFile(file, name, othersFollow, onProgress) {
    try {
      return (await ask("cut", { file, name, run, othersFollow }, [], onProgress)).result;
    } catch (error) {
      restartWorker(error);
      throw error;
    }
  }

  // Cuts one file as a run of its own, so that nothing cut before combines with it.
  function cutAlone(file) {
    run += 1;
    return cutFile(file, file.name, false);
  }

  // A file's stretches of sectors no dump gave in Japanese, where the program's words are English,
  // in the program's order: "トラック 7 のセクター 1 からトラック 8 のセクター 5 までがありません".
  function describeDamage(file) {
    return file.damage.map((stretch) => stretch.kind === "missing" ? text.missing(stretch, stretch.to)
      : stretch.kind === "short" ? text.short(stretch) : text.marked(stretch)).join(text.gapJoiner);
  }

  // The sectors taken from earlier images in Japanese, where the program's words are English:
  // "トラック 7 のセクター 1 からトラック 8 のセクター 5 までは a1.d88 のイメージ 0 から補いました".
  function describeTaken(taken) {
    return taken.map((stretch) => text.takenStretch(stretch, stretch.to)).join(text.gapJoiner);
  }

  // What a status byte that marks a read bad records, in the page's language.
  function markName(status) {
    return text.marks[status] || text.marks.other(status);
  }

  function hex(value) {
    return value.toString(16).toUpperCase().padStart(2, "0");
  }

  function sameReason(a, b) {
    return JSON.stringify({ ...a, english: "" }) === JSON.stringify({ ...b, english: "" });
  }

  // Why an input holds no disk of the set: one line per run of images with the same reason (a
  // file of zeros gives one image found again and again, said once), in plain words with the
  // numbers the check saw as their details, then the scan's notes.
  function explanationLines(result) {
    const notes = result.notes;
    headerSize = notes.headerSize;
    const out = [];
    if (notes.imageCount === 0) {
      out.push(notes.notD88 ? text.notD88 : text.noImage(notes.fileLength));
      return out;
    }
    const shown = notes.zeroSizeImage >= 0 ? notes.zeroSizeImage + 1 : result.images.length;
    for (let first = 0; first < shown;) {
      let last = first;
      while (last + 1 < shown && sameReason(result.images[last + 1].reason, result.images[first].reason)) {
        last++;
      }
      const reason = result.images[first].reason;
      out.push({ line: text.reasonLine(text.images(first, last), reason.plain[language === "ja" ? "japanese" : "english"]),
        details: text.details(text.reasons[reason.verdict](reason)) });
      first = last + 1;
    }
    if (notes.zeroSizeImage >= 0) {
      out.push(text.zeroSize(notes.zeroSizeImage, notes.zeroSizeOffset, notes.imageCount - 1));
    }
    for (const overrun of notes.overruns) {
      out.push(text.overrun(overrun.image, overrun.bytes));
    }
    if (notes.moreImagesAt >= 0) {
      out.push(text.moreImages(notes.moreImagesAt));
    }
    if (notes.trailingBytes > 0) {
      out.push(text.trailing(notes.trailingBytes));
    }
    return out;
  }

  function clearResults() {
    files = new Map();
    inputs = [];
    lines = "";
    zipName = "marlsplit.zip";
    closing = { set: [], damage: [] };
    element("errors").replaceChildren();
    element("results").hidden = true;
    element("inputs").replaceChildren();
    element("explanations").replaceChildren();
    element("explanations").hidden = true;
    element("files").replaceChildren();
    element("lines").textContent = "";
    element("lines-box").hidden = true;
    element("lines-box").open = false;
    element("download-zip").hidden = true;
    element("closing").replaceChildren();
    element("closing").hidden = true;
  }

  // A row of a file: its name, a button that downloads it, and its size; marked when it is not
  // whole, or was made whole with sectors of another dump, and the sectors taken so named, as
  // are those whose good reads differ. The
  // file's blob is made only when it is asked for: making one for each file at once would hold
  // the page for long.
  function fileRow(body, name, file) {
    const row = body.insertRow();
    const nameCell = row.insertCell();
    const button = make("button", name, "file");
    button.type = "button";
    button.setAttribute("aria-label", text.download(name));
    button.addEventListener("click", () =>
      download(name, new Blob([file.data], { type: "application/octet-stream" })));
    nameCell.append(button);
    if (!file.whole) {
      row.className = "not-whole";
      nameCell.append(make("span", text.notWhole, "badge"));
      nameCell.append(make("p", text.damage(file), "damage"));
    } else if (file.taken.length > 0) {
      row.className = "completed";
      nameCell.append(make("span", text.completed, "badge"));
    }
    if (file.taken.length > 0) {
      nameCell.append(make("p", text.taken(file), "taken"));
    }
    if (file.conflicts.length > 0) {
      nameCell.append(make("p", text.conflicts(file), "conflicts"));
    }
    row.insertCell().append(sizeFormat.format(file.data.length));
    row.cells[1].className = "size";
  }

  function showResults() {
    element("total").textContent = text.total(files.size);
    for (const input of inputs) {
      element("inputs").append(make("li", text.input(input.name, input.disks.map(letter), input.names.size)));
    }
    const sentences = closingSentences();
    const closingBox = element("closing");
    closingBox.replaceChildren(...sentences.map((sentence) => make("p", sentence)));
    closingBox.hidden = sentences.length === 0;
    closingBox.classList.toggle("damaged", closing.damage.length > 0);
    const zip = element("download-zip");
    zip.hidden = files.size === 0;
    zip.textContent = text.zip(zipName);
    for (const input of inputs.filter((entry) => entry.explanation)) {
      const box = element("explanations");
      box.hidden = false;
      box.append(make("p", text.noDisk(input.name), "explained"));
      const reasons = make("ul");
      for (const entry of input.explanation) {
        const item = make("li", entry.line ?? entry);
        if (entry.details) {
          item.append(" ", make("span", entry.details, "details"));
        }
        reasons.append(item);
      }
      box.append(reasons);
    }
    const byDisk = new Map();
    for (const [name, file] of files) {
      if (!byDisk.has(file.disk)) {
        byDisk.set(file.disk, []);
      }
      byDisk.get(file.disk).push([name, file]);
    }
    for (const disk of [...byDisk.keys()].sort((a, b) => a - b)) {
      const group = make("section", undefined, "disk");
      const headingId = `disk-${letter(disk)}`;
      const heading = make("h3", text.disk(letter(disk)));
      heading.id = headingId;
      group.setAttribute("aria-labelledby", headingId);
      const table = make("table");
      const head = table.createTHead().insertRow();
      for (const label of [text.name, text.size]) {
        const cell = make("th", label);
        cell.scope = "col";
        head.append(cell);
      }
      const body = table.createTBody();
      for (const [name, file] of byDisk.get(disk)) {
        fileRow(body, name, file);
      }
      group.append(heading, table);
      element("files").append(group);
    }
    element("lines").textContent = lines;
    element("lines-box").hidden = lines === "";
    element("results").hidden = false;
  }

  // What archiveKindOf (io/archive_kind.h) made of a file that holds no disk: its words, "a zip
  // archive", "an LZH archive", "a gzip file"; the format's name; and whether it is one
  // compressed file rather than an archive of several. Null for any other file.
  function archiveOf(result) {
    if (!result.archive) {
      return null;
    }
    return { words: result.archive, format: result.archiveFormat, compressed: result.archiveCompressed };
  }

  function addInput(name) {
    const input = { name, disks: [], names: new Set(), explanation: null };
    inputs.push(input);
    return input;
  }

  // Says plainly when a file holds no image at all, and when an image of it, or the capture it
  // is, runs past its end, as a download that stopped leaves a file (one line for each such
  // image, as the program says it).
  function tellShape(name, result) {
    if (result.notes.imageCount === 0) {
      showError(text.noImageAtAll(name));
    }
    if (result.captureCutOff) {
      showError(text.captureCutOff(name, result.captureCutOff));
    }
    result.images.forEach((image, index) => {
      if (image.bytesMissing > 0) {
        const [missing, size] = [image.bytesMissing, image.size].map((bytes) => sizeFormat.format(bytes));
        showError(text.cutOff(name, index, missing, size));
      }
    });
  }

  // The closing sentences of the run, whether the set is all there and then what its files lack,
  // in the page's language.
  function closingSentences() {
    return [...closing.set, ...closing.damage].map((sentence) =>
      language === "ja" ? sentence.japanese : sentence.english);
  }

  // The zip of every file is named after the file chosen that held the first disk (SET.d88 →
  // SET.zip), with "-marlsplit" added where a file of that name was chosen, as a zip chosen
  // always is: the download never takes the name of the user's own zip.
  function downloadName(chosen) {
    const base = chosen.replace(/\.[^.]*$/, "");
    return chosenNames.has(`${base}.zip`.toLowerCase()) ? `${base}-marlsplit.zip` : `${base}.zip`;
  }

  // Takes the result of the cut of one input, `name`, into the batch's; `chosen` is the name of
  // the file chosen that held it.
  function addResult(name, chosen, file, result, archive) {
    const input = addInput(name);
    closing = result.closing;
    lines += utf8.decode(result.lines);
    for (const image of result.images) {
      if (image.reason.verdict === "recognised") {
        input.disks.push(image.reason.number);
      }
    }
    for (const made of result.files) {
      files.delete(made.name);
      files.set(made.name, made);
      input.names.add(made.name);
    }
    if (archive) {
      // Said to be what it is, as the program says it, rather than what the scan made of it.
      showError(text.archive(name, archive));
    } else if (result.otherFormat) {
      showError(text.otherFormat(name, result.otherFormat));
    } else if (result.captureWithoutMemory) {
      showError(text.captureWithoutMemory(name));
    } else {
      tellShape(name, result);
      // Which disk a capture cut off is may lie in what is missing: it is not asked what it is.
      if (input.disks.length === 0 && !result.captureCutOff) {
        input.explanation = explanationLines(result);
      }
    }
    if (input.disks.length > 0 && !inputs.some((entry) => entry !== input && entry.disks.length > 0)) {
      zipName = downloadName(chosen);
    }
    // What the cut took from the input and the worker's memory, for the page's tests.
    cutFigures.push({ name, size: file.size, bytesRead: result.bytesRead,
      largestRead: result.largestRead, heapBytes: result.heapBytes });
    if (result.readError) {
      showError(text.readError(name, result.readFailure || result.readError));
    }
  }

  // Cuts one input: a file chosen, or a disk image of a zip chosen (`inZip`: { zip, path }),
  // named by the zip's name and the image's path in it ("set.zip:disks/a.d88"); `othersFollow`
  // when more inputs of the batch follow it. A zip chosen is opened and its disk images are cut
  // in its place; a zip found inside one is said to be a zip, as the program says it.
  async function cutInput(file, othersFollow, inZip = null) {
    const name = inZip ? `${inZip.zip.name}:${inZip.path}` : file.name;
    setStatus(text.working(name));
    if (file.size > addressedBytes) {
      showError(text.tooLarge(name));
    }
    let result;
    try {
      result = await cutFile(file, name, othersFollow, (progress) =>
        setStatus(text.progress(name, progress.image, progress.count, progress.disk)));
    } catch (error) {
      addInput(name);
      showError(text.cutFailed(name, messageOf(error)));
      return;
    }
    const archive = archiveOf(result);
    if (!inZip && archive && archive.format === "zip") {
      await cutZip(file, othersFollow);
    } else {
      addResult(name, (inZip ? inZip.zip : file).name, file, result, archive);
    }
  }

  // Cuts the disk images of a zip, in the order the worker gives them (by their names' code
  // points), as if they had been chosen together.
  async function cutZip(zip, othersFollow) {
    setStatus(text.opening(zip.name));
    let images;
    try {
      images = (await ask("unzip", { file: zip })).files;
    } catch (error) {
      addInput(zip.name);
      showError(text.zipUnreadable(zip.name, messageOf(error)));
      return;
    }
    if (images.length === 0) {
      addInput(zip.name);
      showError(text.zipWithoutImage(zip.name));
      return;
    }
    for (const [index, image] of images.entries()) {
      const path = image.name.replace(/\\/g, "/");
      await cutInput(new File([image.data], path.split("/").pop(), { type: "application/octet-stream" }),
        othersFollow || index + 1 < images.length, { zip, path });
    }
  }

  // Cuts the inputs in the order given as one run, as the program would, given them all at once,
  // a zip's disk images in the zip's place; the results replace those of the batch before, and
  // its dumps combine with none of this batch's.
  async function cutAll(given) {
    if (given.length === 0) {
      return;
    }
    clearResults();
    cutFigures.length = 0;
    run += 1;
    chosenNames = new Set(given.map((file) => file.name.toLowerCase()));
    element("status").classList.remove("done");
    for (const [index, file] of given.entries()) {
      await cutInput(file, index + 1 < given.length);
    }
    showResults();
    // Said once more for screen readers, with the words that close the run; on screen, the
    // summary says them.
    setStatus([text.total(files.size), ...closingSentences()].join(text.sentenceJoiner));
    element("status").classList.add("done");
    batches += 1;
    document.body.dataset.cuts = String(batches);
  }

  let queue = Promise.resolve();
  function take(given) {
    queue = queue.then(() => cutAll(given)).catch((error) => {
      setStatus("");
      showError(text.failed(messageOf(error)));
    });
  }

  async function downloadZip() {
    const button = element("download-zip");
    button.setAttribute("aria-busy", "true");
    try {
      const entries = [...files].map(([name, file]) => ({ name, data: file.data }));
      const answer = await ask("zip", { files: entries });
      download(zipName, new Blob([answer.zip], { type: "application/zip" }));
    } catch (error) {
      showError(text.zipFailed(messageOf(error)));
    } finally {
      button.removeAttribute("aria-busy");
    }
  }

  function download(name, blob) {
    const url = URL.createObjectURL(blob);
    const link = document.createElement("a");
    link.href = url;
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  function acceptDrops() {
    let depth = 0;
    document.addEventListener("dragenter", (event) => {
      event.preventDefault();
      depth += 1;
      document.body.classList.add("dragging");
    });
    document.addEventListener("dragleave", () => {
      depth = Math.max(0, depth - 1);
      if (depth === 0) {
        document.body.classList.remove("dragging");
      }
    });
    document.addEventListener("dragover", (event) => event.preventDefault());
    document.addEventListener("drop", (event) => {
      event.preventDefault();
      depth = 0;
      document.body.classList.remove("dragging");
      take(Array.from(event.dataTransfer.files));
    });
  }

  window.addEventListener("error", (event) => showError(text.failed(event.message)));
  window.addEventListener("unhandledrejection", (event) => showError(text.failed(messageOf(event.reason))));

  fillTexts();
  setStatus(text.loading);
  element("file-input").addEventListener("change", (event) => {
    const given = Array.from(event.target.files);
    event.target.value = "";
    take(given);
  });
  element("download-zip").addEventListener("click", downloadZip);
  acceptDrops();

  startWorker()
    .then(({ version, endings }) => {
      element("version").textContent = version;
      // For scripts, benchmarks and tests: the cut the page makes of one file, in its worker, and
      // the endings of disk images' names it takes from a zip.
      window.marlsplit = { cut: cutAlone, cutFigures, imageEndings: endings };
      setStatus(text.ready);
      document.body.dataset.ready = "true";
    })
    .catch((error) => {
      restartWorker(error);
      setStatus("");
      showError(text.moduleFailed(messageOf(error)));
    });
})();
