#pragma once

// Every sentence the programs show in Japanese, in UTF-8, as printf formats where they take
// values; a sentence with an English twin bears its name in texts/english.h. Into files and
// pipes the console writes them as Shift_JIS.
namespace japanese {

// The sentences, each SENTENCE(name, text) after a comment that says what fills its %-fields: the
// list defines both the sentences and everySentence below, so that no sentence is left out of
// either.
// clang-format off
#define MARLSPLIT_JAPANESE_SENTENCES(SENTENCE) \
  /* The line of an input that cannot be opened: "The file cannot be opened." */ \
  SENTENCE(cannotOpen, "ファイルをオープンできません.\n") \
  \
  /* The line of a disk recognised, with its letter: "Disk %c has been recognised." */ \
  SENTENCE(diskRecognised, "Disk %c を認識しました.\n") \
  \
  /* A disk image of a format that cannot hold a disk of the set (io/other_format.h). */ \
  SENTENCE(pc98HdmImage, "PC-98 の 2HD イメージ (1.2 MB)") \
  SENTENCE(fdiImage, "PC-98 の FDI イメージ") \
  SENTENCE(dcpImage, "PC-98 の DCP か DCU のイメージ") \
  SENTENCE(pc88Image, "PC-88 の 2D イメージ (320 KB)") \
  SENTENCE(dd640Image, "2DD のイメージ (640 KB)") \
  SENTENCE(dd720Image, "2DD のイメージ (720 KB)") \
  SENTENCE(hd12Image, "2HD のイメージ (1.2 MB)") \
  SENTENCE(hd144Image, "2HD のイメージ (1.44 MB)") \
  \
  /* d88probe's plain verdict, a sentence a line. */ \
  SENTENCE(otherFormatVerdict, "%s です。このセットのディスクは 2D (1 枚 %d KB) です。") \
  SENTENCE(archiveVerdict, "書庫か圧縮ファイルです。中の .d88 ファイルを取り出してください。") \
  SENTENCE(noImageVerdict, "D88 イメージはありません (ファイルは %lld バイトしかありません)。") \
  SENTENCE(disksVerdict, "セットのディスク %s が入っています。") \
  SENTENCE(allWholeVerdict, "ディスク %c: %d 個のファイルはすべて完全です。") \
  SENTENCE(notWholeVerdict, "ディスク %c: 完全ではないファイルが %d 個あります (全 %d 個): %s") \
  SENTENCE(noFilesVerdict, "ディスク %c: 切り出すファイルはありません。") \
  SENTENCE(unsteadySectorsVerdict, \
           "次のセクターは一部の周回でしか正しく読めませんでした: %s。ディスクのその部分が傷んでいますが、" \
           "正しく読めた周回のものを使います。") \
  SENTENCE(cutOffVerdict, \
           "イメージ %d は途中で切れていて、%lld バイト (全 %lld バイト中) " \
           "が欠けています。もう一度ダウンロードするかコピーしてください。") \
  /* A flux capture there was not enough memory to decode. */ \
  SENTENCE(captureWithoutMemoryVerdict, \
           "キャプチャを読み込むだけのメモリーがありません。ほかのプログラムを閉じてから、もう一度調べて" \
           "ください。") \
  /* A flux capture cut short, as captureCutOff and captureCutOffCounted count its tracks. */ \
  SENTENCE(captureCutOffVerdict, \
           "キャプチャは途中で切れていて、トラック %d〜%d しかありません (トラック表には %d " \
           "トラックあります)。もう一度ダウンロードするかコピーしてください。") \
  SENTENCE(captureCutOffCountedVerdict, \
           "キャプチャは途中で切れていて、%d トラックしかありません (トラック表には %d " \
           "トラックあります)。もう一度ダウンロードするかコピーしてください。") \
  SENTENCE(allWholeCombinedVerdict, \
           "ディスク %c（ダンプ %d 個を合わせて）: %d 個のファイルはすべて完全です。") \
  SENTENCE(notWholeCombinedVerdict, \
           "ディスク %c（ダンプ %d 個を合わせて）: 完全ではないファイルが %d 個あります (全 %d 個): %s") \
  /* A disk of the run with one dump, in the verdict on the run: nothing was combined. */ \
  SENTENCE(allWholeOneDumpVerdict, \
           "ディスク %c（ダンプ 1 個）: %d 個のファイルはすべて完全です。") \
  SENTENCE(notWholeOneDumpVerdict, \
           "ディスク %c（ダンプ 1 個）: 完全ではないファイルが %d 個あります (全 %d 個): %s") \
  /* A file that holds images but no disk of the set; why each image is not one follows. */ \
  SENTENCE(noDiskInFileVerdict, "このファイルにはこのセットのディスクがありません。") \
  /* A file that does not begin as a D88 file does: it holds no image. */ \
  SENTENCE(notD88Verdict, \
           "D88 イメージはありません (ファイルの先頭が D88 イメージではありません)。") \
  /* One of several files that could not be opened, with the reason. */ \
  SENTENCE(notOpenedVerdict, "ファイルを開けませんでした (%s)。") \
  /* Why an image is not a disk of the set, in plain words, one sentence for each reason; %s is \
     the image with its particle: thisImage in the listing, imageNumbered in the verdict. */ \
  SENTENCE(thisImage, "このイメージは") \
  SENTENCE(imageNumbered, "イメージ %d は") \
  SENTENCE(noTrackReason, \
           "%sこのセットのディスクではありません (ディスク番号のあるトラック 79 がありません)。" \
           "空のイメージか、別のソフトのディスクではありませんか？") \
  SENTENCE(trackOutsideReason, \
           "%sこのセットのディスクとして読めません (ディスク番号のあるトラック 79 " \
           "がイメージの外にあります)。ファイルが壊れていませんか？") \
  SENTENCE(noIdSectorReason, \
           "%sこのセットのディスクではありません (ディスク番号のセクターがありません)。" \
           "別のソフトのディスクではありませんか？") \
  SENTENCE(zeroCountFirstReason, \
           "%sこのセットのディスクとして読めません (トラック 79 " \
           "がディスク番号のセクターの前で終わっています)。イメージが壊れていませんか？") \
  SENTENCE(idSectorEmptyReason, \
           "%sこのセットのディスクとして読めません (ディスク番号のセクターにデータがありません)。" \
           "ダンプが不完全ではありませんか？") \
  SENTENCE(numberAboveReason, \
           "%sこのセットのディスクではありません (ディスク番号がセットのものではありません)。" \
           "別のソフトのディスクではありませんか？") \
  SENTENCE(numberMarkedBadReason, \
           "%sセットのディスクかもしれませんが、ダンプでディスク番号のセクターが読めていないため、" \
           "切り出しません。ディスクをもう一度ダンプしてください。") \
  /* A run of copies of one empty image, as a file padded after its images holds them. */ \
  SENTENCE(emptyImagesVerdict, \
           "イメージ %d から %d は同じ空のイメージの繰り返しで、トラックがないため、" \
           "このセットのディスクではありません。") \
  /* A double-click with no file: what dropping files onto the program, %s, does. */ \
  SENTENCE(probeDropFiles, \
           "%s にひとつまたは複数の .d88 ファイルをドロップすると、中身を表示します。") \
  \
  /* What a run left, said where it ends, each sentence before its English twin. */ \
  SENTENCE(setComplete, "セットのディスク A〜G がすべて揃っています。") \
  SENTENCE(setIncomplete, "ディスク %s が見つかりました。ディスク %s が見つかりません。") \
  SENTENCE(letterRange, "%c〜%c") \
  SENTENCE(wordsJoined, "、") \
  SENTENCE(place, "トラック %d のセクター %d") \
  SENTENCE(placeStretch, "トラック %d のセクター %d〜トラック %d のセクター %d") \
  SENTENCE(morePlaces, "ほか %d か所") \
  SENTENCE(oneTrack, "トラック %d") \
  SENTENCE(severalTracks, "トラック %s") \
  SENTENCE(sectorsNotRead, "%s: ディスク %c の%s が読めていません。ファイルのその部分は 0 です。") \
  SENTENCE(sectorsShort, "%s: ディスク %c の%s は一部しか読めていません。") \
  SENTENCE(sectorsMarked, \
           "%s: ディスク %c の%s は、ダンプしたソフトが不良と記録しています。ダンプされたとおりのバイトを" \
           "残しました。") \
  SENTENCE(sectorsMarkedInCapture, \
           "%s: ディスク %c の%s " \
           "は、キャプチャのどの周回でも正しく読めませんでした。読めたとおりのバイトを" \
           "残しました。") \
  SENTENCE(readsUnsettled, \
           "%s: ディスク %c の%s は、正しく読めた内容が読むたびに食い違い、半数を超えて一致する内容が" \
           "ありません。最も多く読まれた内容 (同数なら最後に読んだもの) を残しました。") \
  SENTENCE(dumpAgainDrop, \
           "ディスク %c をもう一度ダンプし (少なくとも%s)、両方のダンプを一緒にドロップしてください。" \
           "良いセクターを合わせて完全なファイルにします。") \
  SENTENCE(dumpAgainChoose, \
           "ディスク %c をもう一度ダンプし (少なくとも%s)、両方のダンプを一緒に選んでください。" \
           "良いセクターを合わせて完全なファイルにします。") \
  SENTENCE(dumpAgainName, \
           "ディスク %c をもう一度ダンプし (少なくとも%s)、両方のダンプを一緒に marlsplit " \
           "に渡してください。良いセクターを合わせて完全なファイルにします。") \
  SENTENCE(captureAgainDrop, \
           "ディスク %c を周回を増やしてもう一度キャプチャし (少なくとも%s)、両方のキャプチャを一緒に" \
           "ドロップしてください。良いセクターを合わせて完全なファイルにします。") \
  SENTENCE(captureAgainChoose, \
           "ディスク %c を周回を増やしてもう一度キャプチャし (少なくとも%s)、両方のキャプチャを一緒に" \
           "選んでください。良いセクターを合わせて完全なファイルにします。") \
  SENTENCE(captureAgainName, \
           "ディスク %c を周回を増やしてもう一度キャプチャし (少なくとも%s)、両方のキャプチャを一緒に" \
           " marlsplit に渡してください。良いセクターを合わせて完全なファイルにします。") \
  \
  /* The closing lines of a window of its own, each before its English twin. */ \
  SENTENCE(disksWritten, "ディスク %s を認識し、%d 個のファイルを書き出しました。\n") \
  SENTENCE(inputWithoutDisk, \
           "%s にはこのセットのディスクがないため、何も切り出していません。理由は d88probe.exe " \
           "に同じようにドロップすると分かります。\n") \
  SENTENCE(filesMadeWhole, "%d 個のファイルは、別のダンプのセクターで補って完全にしました。\n") \
  SENTENCE(filesKept, \
           "%d " \
           "個のファイルは、フォルダーにあったものを残しました。ダンプの良いセクターはすべて一致しています" \
           "。\n") \
  SENTENCE(filesNotWritten, "%d 個のファイルを書き出せませんでした (%s)。\n") \
  SENTENCE(inputArchived, \
           "%s は書庫か圧縮ファイルです。中の .d88 ファイルを取り出してからドロップしてください。\n") \
  SENTENCE(inputCutOff, \
           "%s は途中で切れています。もう一度ダウンロードするかコピーしてください。\n") \
  SENTENCE(inputChanged, \
           "%s は読んでいる間に変わりました。書き終わってから、もう一度ドロップしてください。\n") \
  SENTENCE(inputNotOpened, "%s を開けませんでした。\n") \
  SENTENCE(writtenTo, "出力先 / ") \
  \
  /* A double-click with nothing dropped, and the window waiting to close. */ \
  SENTENCE(dropFiles, \
           "%s に .d88 ファイルをドロップすると、その横に新しいフォルダーを作ってファイルを切り出します。" \
           "いくつかのファイルを一緒にドロップすることもできます。") \
  SENTENCE(pressEnter, "Enter キーで閉じます / ")
// clang-format on

#define MARLSPLIT_JAPANESE_DEFINED(name, text) inline constexpr char name[] = text;
MARLSPLIT_JAPANESE_SENTENCES(MARLSPLIT_JAPANESE_DEFINED)
#undef MARLSPLIT_JAPANESE_DEFINED

// Every sentence above, so that the characters they use can be looked up in a table of their
// own (console/shift_jis.cpp).
#define MARLSPLIT_JAPANESE_LISTED(name, text) name,
inline constexpr const char* everySentence[] = {
    MARLSPLIT_JAPANESE_SENTENCES(MARLSPLIT_JAPANESE_LISTED)};
#undef MARLSPLIT_JAPANESE_LISTED

}  // namespace japanese
