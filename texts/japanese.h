#pragma once

// Every sentence the programs show in Japanese, in UTF-8, as printf formats where they take
// values; a sentence with an English twin bears its name in texts/english.h. Into files and
// pipes the console writes them as Shift_JIS.
namespace japanese {

// The line of an input that cannot be opened: "The file cannot be opened."
inline constexpr char cannotOpen[] = "ファイルをオープンできません.\n";

// The line of a disk recognised, with its letter: "Disk %c has been recognised."
inline constexpr char diskRecognised[] = "Disk %c を認識しました.\n";

// A disk image of a format that cannot hold a disk of the set (io/other_format.h).
inline constexpr char pc98HdmImage[] = "PC-98 の 2HD イメージ (1.2 MB)";
inline constexpr char fdiImage[] = "PC-98 の FDI イメージ";
inline constexpr char dcpImage[] = "PC-98 の DCP か DCU のイメージ";
inline constexpr char pc88Image[] = "PC-88 の 2D イメージ (320 KB)";
inline constexpr char dd640Image[] = "2DD のイメージ (640 KB)";
inline constexpr char dd720Image[] = "2DD のイメージ (720 KB)";
inline constexpr char hd12Image[] = "2HD のイメージ (1.2 MB)";
inline constexpr char hd144Image[] = "2HD のイメージ (1.44 MB)";

// d88probe's plain verdict, a sentence a line.
inline constexpr char otherFormatVerdict[] =
    "%s です。このセットのディスクは 2D (1 枚 %d KB) です。";
inline constexpr char archiveVerdict[] =
    "書庫か圧縮ファイルです。中の .d88 ファイルを取り出してください。";
inline constexpr char noImageVerdict[] =
    "D88 イメージはありません (ファイルは %lld バイトしかありません)。";
inline constexpr char disksVerdict[] = "セットのディスク %s が入っています。";
inline constexpr char allWholeVerdict[] = "ディスク %c: %d 個のファイルはすべて完全です。";
inline constexpr char notWholeVerdict[] =
    "ディスク %c: 完全ではないファイルが %d 個あります (全 %d 個): %s";
inline constexpr char noFilesVerdict[] = "ディスク %c: 切り出すファイルはありません。";
inline constexpr char unsteadySectorsVerdict[] =
    "次のセクターは一部の周回でしか正しく読めませんでした: %s。ディスクのその部分が傷んでいますが、"
    "正しく読めた周回のものを使います。";
inline constexpr char cutOffVerdict[] =
    "イメージ %d は途中で切れていて、%lld バイト (全 %lld バイト中) "
    "が欠けています。もう一度ダウンロードするかコピーしてください。";
// A flux capture there was not enough memory to decode.
inline constexpr char captureWithoutMemoryVerdict[] =
    "キャプチャを読み込むだけのメモリーがありません。ほかのプログラムを閉じてから、もう一度調べて"
    "ください。";
// A flux capture cut short, as captureCutOff and captureCutOffCounted count its tracks.
inline constexpr char captureCutOffVerdict[] =
    "キャプチャは途中で切れていて、トラック %d〜%d しかありません (トラック表には %d "
    "トラックあります)。もう一度ダウンロードするかコピーしてください。";
inline constexpr char captureCutOffCountedVerdict[] =
    "キャプチャは途中で切れていて、%d トラックしかありません (トラック表には %d "
    "トラックあります)。もう一度ダウンロードするかコピーしてください。";
inline constexpr char allWholeCombinedVerdict[] =
    "ディスク %c（ダンプ %d 個を合わせて）: %d 個のファイルはすべて完全です。";
inline constexpr char notWholeCombinedVerdict[] =
    "ディスク %c（ダンプ %d 個を合わせて）: 完全ではないファイルが %d 個あります (全 %d 個): %s";
// A disk of the run with one dump, in the verdict on the run: nothing was combined.
inline constexpr char allWholeOneDumpVerdict[] =
    "ディスク %c（ダンプ 1 個）: %d 個のファイルはすべて完全です。";
inline constexpr char notWholeOneDumpVerdict[] =
    "ディスク %c（ダンプ 1 個）: 完全ではないファイルが %d 個あります (全 %d 個): %s";
// A file that holds images but no disk of the set; why each image is not one follows.
inline constexpr char noDiskInFileVerdict[] = "このファイルにはこのセットのディスクがありません。";
// A file that does not begin as a D88 file does: it holds no image.
inline constexpr char notD88Verdict[] =
    "D88 イメージはありません (ファイルの先頭が D88 イメージではありません)。";
// One of several files that could not be opened, with the reason.
inline constexpr char notOpenedVerdict[] = "ファイルを開けませんでした (%s)。";
// Why an image is not a disk of the set, in plain words, one sentence for each reason; %s is
// the image with its particle: thisImage in the listing, imageNumbered in the verdict.
inline constexpr char thisImage[] = "このイメージは";
inline constexpr char imageNumbered[] = "イメージ %d は";
inline constexpr char noTrackReason[] =
    "%sこのセットのディスクではありません (ディスク番号のあるトラック 79 がありません)。"
    "空のイメージか、別のソフトのディスクではありませんか？";
inline constexpr char trackOutsideReason[] =
    "%sこのセットのディスクとして読めません (ディスク番号のあるトラック 79 "
    "がイメージの外にあります)。ファイルが壊れていませんか？";
inline constexpr char noIdSectorReason[] =
    "%sこのセットのディスクではありません (ディスク番号のセクターがありません)。"
    "別のソフトのディスクではありませんか？";
inline constexpr char zeroCountFirstReason[] =
    "%sこのセットのディスクとして読めません (トラック 79 "
    "がディスク番号のセクターの前で終わっています)。イメージが壊れていませんか？";
inline constexpr char idSectorEmptyReason[] =
    "%sこのセットのディスクとして読めません (ディスク番号のセクターにデータがありません)。"
    "ダンプが不完全ではありませんか？";
inline constexpr char numberAboveReason[] =
    "%sこのセットのディスクではありません (ディスク番号がセットのものではありません)。"
    "別のソフトのディスクではありませんか？";
inline constexpr char numberMarkedBadReason[] =
    "%sセットのディスクかもしれませんが、ダンプでディスク番号のセクターが読めていないため、"
    "切り出しません。ディスクをもう一度ダンプしてください。";
// A run of copies of one empty image, as a file padded after its images holds them.
inline constexpr char emptyImagesVerdict[] =
    "イメージ %d から %d は同じ空のイメージの繰り返しで、トラックがないため、"
    "このセットのディスクではありません。";
// A double-click with no file: what dropping files onto the program, %s, does.
inline constexpr char probeDropFiles[] =
    "%s にひとつまたは複数の .d88 ファイルをドロップすると、中身を表示します。";

// What a run left, said where it ends, each sentence before its English twin.
inline constexpr char setComplete[] = "セットのディスク A〜G がすべて揃っています。";
inline constexpr char setIncomplete[] =
    "ディスク %s が見つかりました。ディスク %s が見つかりません。";
inline constexpr char letterRange[] = "%c〜%c";
inline constexpr char wordsJoined[] = "、";
inline constexpr char place[] = "トラック %d のセクター %d";
inline constexpr char placeStretch[] = "トラック %d のセクター %d〜トラック %d のセクター %d";
inline constexpr char morePlaces[] = "ほか %d か所";
inline constexpr char oneTrack[] = "トラック %d";
inline constexpr char severalTracks[] = "トラック %s";
inline constexpr char sectorsNotRead[] =
    "%s: ディスク %c の%s が読めていません。ファイルのその部分は 0 です。";
inline constexpr char sectorsShort[] = "%s: ディスク %c の%s は一部しか読めていません。";
inline constexpr char sectorsMarked[] =
    "%s: ディスク %c の%s は、ダンプしたソフトが不良と記録しています。ダンプされたとおりのバイトを"
    "残しました。";
inline constexpr char sectorsMarkedInCapture[] =
    "%s: ディスク %c の%s "
    "は、キャプチャのどの周回でも正しく読めませんでした。読めたとおりのバイトを"
    "残しました。";
inline constexpr char readsUnsettled[] =
    "%s: ディスク %c の%s は、正しく読めた内容が読むたびに食い違い、半数を超えて一致する内容が"
    "ありません。最も多く読まれた内容 (同数なら最後に読んだもの) を残しました。";
inline constexpr char dumpAgainDrop[] =
    "ディスク %c をもう一度ダンプし (少なくとも%s)、両方のダンプを一緒にドロップしてください。"
    "良いセクターを合わせて完全なファイルにします。";
inline constexpr char dumpAgainChoose[] =
    "ディスク %c をもう一度ダンプし (少なくとも%s)、両方のダンプを一緒に選んでください。"
    "良いセクターを合わせて完全なファイルにします。";
inline constexpr char dumpAgainName[] =
    "ディスク %c をもう一度ダンプし (少なくとも%s)、両方のダンプを一緒に marlsplit "
    "に渡してください。良いセクターを合わせて完全なファイルにします。";
inline constexpr char captureAgainDrop[] =
    "ディスク %c を周回を増やしてもう一度キャプチャし (少なくとも%s)、両方のキャプチャを一緒に"
    "ドロップしてください。良いセクターを合わせて完全なファイルにします。";
inline constexpr char captureAgainChoose[] =
    "ディスク %c を周回を増やしてもう一度キャプチャし (少なくとも%s)、両方のキャプチャを一緒に"
    "選んでください。良いセクターを合わせて完全なファイルにします。";
inline constexpr char captureAgainName[] =
    "ディスク %c を周回を増やしてもう一度キャプチャし (少なくとも%s)、両方のキャプチャを一緒に"
    " marlsplit に渡してください。良いセクターを合わせて完全なファイルにします。";

// The closing lines of a window of its own, each before its English twin.
inline constexpr char disksWritten[] = "ディスク %s を認識し、%d 個のファイルを書き出しました。\n";
inline constexpr char inputWithoutDisk[] =
    "%s にはこのセットのディスクがないため、何も切り出していません。理由は d88probe.exe "
    "に同じようにドロップすると分かります。\n";
inline constexpr char filesMadeWhole[] =
    "%d 個のファイルは、別のダンプのセクターで補って完全にしました。\n";
inline constexpr char filesKept[] =
    "%d "
    "個のファイルは、フォルダーにあったものを残しました。ダンプの良いセクターはすべて一致しています"
    "。\n";
inline constexpr char filesNotWritten[] = "%d 個のファイルを書き出せませんでした (%s)。\n";
inline constexpr char inputArchived[] =
    "%s は書庫か圧縮ファイルです。中の .d88 ファイルを取り出してからドロップしてください。\n";
inline constexpr char inputCutOff[] =
    "%s は途中で切れています。もう一度ダウンロードするかコピーしてください。\n";
inline constexpr char inputChanged[] =
    "%s は読んでいる間に変わりました。書き終わってから、もう一度ドロップしてください。\n";
inline constexpr char inputNotOpened[] = "%s を開けませんでした。\n";
inline constexpr char writtenTo[] = "出力先 / ";

// A double-click with nothing dropped, and the window waiting to close.
inline constexpr char dropFiles[] =
    "%s に .d88 ファイルをドロップすると、その横に新しいフォルダーを作ってファイルを切り出します。"
    "いくつかのファイルを一緒にドロップすることもできます。";
inline constexpr char pressEnter[] = "Enter キーで閉じます / ";

// Every sentence above, so that the characters they use can be looked up in a table of their
// own (console/shift_jis.cpp).
inline constexpr const char* everySentence[] = {
    cannotOpen,
    diskRecognised,
    archiveVerdict,
    otherFormatVerdict,
    noImageVerdict,
    disksVerdict,
    allWholeVerdict,
    notWholeVerdict,
    noFilesVerdict,
    unsteadySectorsVerdict,
    cutOffVerdict,
    captureWithoutMemoryVerdict,
    captureCutOffVerdict,
    captureCutOffCountedVerdict,
    allWholeCombinedVerdict,
    notWholeCombinedVerdict,
    allWholeOneDumpVerdict,
    notWholeOneDumpVerdict,
    noDiskInFileVerdict,
    notD88Verdict,
    notOpenedVerdict,
    thisImage,
    imageNumbered,
    noTrackReason,
    trackOutsideReason,
    noIdSectorReason,
    zeroCountFirstReason,
    idSectorEmptyReason,
    numberAboveReason,
    numberMarkedBadReason,
    emptyImagesVerdict,
    probeDropFiles,
    setComplete,
    setIncomplete,
    letterRange,
    wordsJoined,
    place,
    placeStretch,
    morePlaces,
    oneTrack,
    severalTracks,
    sectorsNotRead,
    sectorsShort,
    sectorsMarked,
    sectorsMarkedInCapture,
    readsUnsettled,
    dumpAgainDrop,
    dumpAgainChoose,
    dumpAgainName,
    captureAgainDrop,
    captureAgainChoose,
    captureAgainName,
    disksWritten,
    inputWithoutDisk,
    filesMadeWhole,
    filesKept,
    filesNotWritten,
    inputArchived,
    inputCutOff,
    inputChanged,
    inputNotOpened,
    writtenTo,
    dropFiles,
    pressEnter,
};

}  // namespace japanese
