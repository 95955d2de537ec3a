// The page: takes D88 files from the file input or dropped anywhere, cuts each in turn with the
// program's own code (compiled to WebAssembly) into one set of files, shows the program's lines
// and the files, and hands the files back one by one or as one zip. Nothing leaves the page.
(function () {
  "use strict";

  const texts = {
    en: {
      intro: "Cuts the data files out of D88 images of the seven-disk set (disks A to G), " +
        "as the marlsplit program does. Give it one or more .d88 files.",
      choose: "Choose .d88 files",
      drop: "or drop them anywhere on this page.",
      lines: "What the program says",
      files: "Files cut",
      zip: "Download all as a zip",
      name: "Name",
      size: "Size (bytes)",
      privacy: "Your files never leave this computer: the page works offline, and sends nothing anywhere.",
      loading: "Loading…",
      ready: "Ready.",
      working: (name) => `Cutting ${name}…`,
      done: (count) => `${count} file${count === 1 ? "" : "s"} cut.`,
      noDisk: (name) => `${name} holds no disk of the set:`,
      unreadable: (name, why) => `${name} could not be read: ${why}`,
      moduleFailed: (why) => `The page could not start its cutter: ${why}`,
      failed: (why) => `Something went wrong: ${why}`,
      download: (name) => `Download ${name}`,
    },
    ja: {
      intro: "7 枚組のディスク (A〜G) の D88 イメージから、marlsplit プログラムと同じように" +
        "データファイルを切り出します。.d88 ファイルを 1 つ以上選んでください。",
      choose: ".d88 ファイルを選ぶ",
      drop: "またはこのページのどこかにドロップしてください。",
      lines: "プログラムの出力",
      files: "切り出したファイル",
      zip: "まとめて zip でダウンロード",
      name: "名前",
      size: "サイズ (バイト)",
      privacy: "ファイルはこのコンピューターの外に出ません。このページはオフラインで動き、どこにも何も送りません。",
      loading: "読み込み中…",
      ready: "準備ができました。",
      working: (name) => `${name} を切り出しています…`,
      done: (count) => `${count} 個のファイルを切り出しました。`,
      noDisk: (name) => `${name} にはこのセットのディスクがありません:`,
      unreadable: (name, why) => `${name} を読めませんでした: ${why}`,
      moduleFailed: (why) => `切り出し機能を開始できませんでした: ${why}`,
      failed: (why) => `エラーが発生しました: ${why}`,
      download: (name) => `${name} をダウンロード`,
    },
  };
  const language = (navigator.languages || [navigator.language || "en"])
    .some((tag) => String(tag).toLowerCase().startsWith("ja")) ? "ja" : "en";
  const text = texts[language];

  const element = (id) => document.getElementById(id);
  const shiftJis = new TextDecoder("shift_jis");

  // The files cut so far, by name: a later input replaces an earlier file of the same name.
  const files = new Map();
  let zipName = "marlsplit.zip";
  let module = null;
  const objectUrls = [];

  function showError(message) {
    const line = document.createElement("p");
    line.textContent = message;
    element("errors").append(line);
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

  function showFiles() {
    for (const url of objectUrls.splice(0)) {
      URL.revokeObjectURL(url);
    }
    const body = element("files").tBodies[0];
    body.replaceChildren();
    for (const [name, data] of files) {
      const row = body.insertRow();
      const link = document.createElement("a");
      const url = URL.createObjectURL(new Blob([data], { type: "application/octet-stream" }));
      objectUrls.push(url);
      link.href = url;
      link.download = name;
      link.textContent = name;
      link.setAttribute("aria-label", text.download(name));
      row.insertCell().append(link);
      const size = row.insertCell();
      size.className = "size";
      size.textContent = data.length.toLocaleString(language);
    }
    element("download-zip").disabled = files.size === 0;
  }

  function explain(name, why) {
    const item = document.createElement("li");
    item.textContent = `${text.noDisk(name)}\n${why.trimEnd()}`;
    element("explanations").append(item);
  }

  // Cuts the inputs in the order given, as the program would, run on each in turn in one folder.
  async function cutAll(inputs) {
    if (!module || inputs.length === 0) {
      return;
    }
    if (files.size === 0) {
      zipName = inputs[0].name.replace(/\.[^.]*$/, "") + ".zip";
    }
    for (const input of inputs) {
      setStatus(text.working(input.name));
      let bytes;
      try {
        bytes = new Uint8Array(await input.arrayBuffer());
      } catch (error) {
        showError(text.unreadable(input.name, error.message || String(error)));
        continue;
      }
      const result = module.cutInput(bytes);
      element("lines").textContent += shiftJis.decode(result.lines);
      for (const file of result.files) {
        files.delete(file.name);
        files.set(file.name, file.data);
      }
      if (result.explanation) {
        explain(input.name, result.explanation);
      }
    }
    showFiles();
    setStatus(text.done(files.size));
  }

  function downloadZip() {
    const entries = {};
    for (const [name, data] of files) {
      entries[name] = [data, { level: 6 }];
    }
    download(zipName, new Blob([fflate.zipSync(entries)], { type: "application/zip" }));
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
      cutAll(Array.from(event.dataTransfer.files)).catch((error) => showError(text.failed(error.message || error)));
    });
  }

  window.addEventListener("error", (event) => showError(text.failed(event.message)));
  window.addEventListener("unhandledrejection", (event) =>
    showError(text.failed((event.reason && event.reason.message) || String(event.reason))));

  fillTexts();
  setStatus(text.loading);
  element("file-input").addEventListener("change", (event) => {
    const inputs = Array.from(event.target.files);
    event.target.value = "";
    cutAll(inputs).catch((error) => showError(text.failed(error.message || error)));
  });
  element("download-zip").addEventListener("click", downloadZip);
  acceptDrops();

  createMarlsplitModule()
    .then((loaded) => {
      module = loaded;
      element("version").textContent = loaded.version();
      // For scripts and benchmarks: the same cut the page makes.
      window.marlsplit = { cutInput: (bytes) => loaded.cutInput(bytes) };
      setStatus(text.ready);
      document.body.dataset.ready = "true";
    })
    .catch((error) => showError(text.moduleFailed(error.message || String(error))));
})();
