#pragma once

// Every sentence the programs show in English, in UTF-8, as printf formats where they take
// values; each one that has a Japanese twin bears its name in texts/japanese.h.
namespace english {

inline constexpr char usage[] = "Usage: marlsplit [d88file]\n";

// After a mistake in the options, or options with no file.
inline constexpr char usageWithOptions[] =
    "Usage: marlsplit [OPTION]... FILE...\n"
    "Try 'marlsplit --help' for more information.\n";

// A mistake in the options, as getopt_long words it, then the usage.
inline constexpr char optionMistake[] = "marlsplit: %s\n";
// The mistakes optionMistake and probeMistake say, as getopt_long words them: the option as
// given after "--", the option quoted ('--name'), the name given with the options it begins
// quoted after it (" '--one' '--other'"), or the letter of a short option; and no file given.
inline constexpr char unrecognizedOption[] = "unrecognized option '--%s'";
inline constexpr char argumentNotAllowed[] = "option %s doesn't allow an argument";
inline constexpr char argumentRequired[] = "option %s requires an argument";
inline constexpr char ambiguousOption[] = "option '--%s' is ambiguous; possibilities:%s";
inline constexpr char invalidOption[] = "invalid option -- '%c'";
inline constexpr char letterArgumentRequired[] = "option requires an argument -- '%c'";
inline constexpr char missingOperand[] = "missing file operand";
inline constexpr char unknownEncoding[] =
    "marlsplit: invalid argument '%s' for '--encoding': valid arguments are 'utf-8' and "
    "'shift_jis'\n";

// A folder named by --directory, or made for a drop, that cannot be made or entered: its name
// and the reason. Nothing is cut then.
inline constexpr char cannotUseFolder[] = "marlsplit: cannot cut into %s: %s\n";

// What --help shows.
inline constexpr char help[] =
    "Usage: marlsplit [OPTION]... FILE...\n"
    "Cuts the data files out of the D88 images of the seven-disk set (disks A to G) held in\n"
    "each FILE, one image or several laid end to end: MA100, DRIVER, ADPCM, V0000 and the\n"
    "others, written into the current directory (on Windows, files dropped onto the program\n"
    "are cut into a new folder beside the first, named after it). Several files are cut in\n"
    "turn; a later image of a disk cuts its files again, and a sector it lacks is taken from\n"
    "the nearest earlier dump of the disk that holds it good. Each file is replaced whole or\n"
    "not at all; the inputs are never written. A sector no dump holds leaves zeros in its\n"
    "file, and the file is named on standard error. Images that are not disks of the set are\n"
    "skipped; a FILE that holds no disk of the set is named, and the run fails: d88probe tells\n"
    "why.\n"
    "\n"
    "  -C, --directory=DIR  cut into DIR, made when missing\n"
    "  -n, --dry-run        print the same lines and set the same status, but write nothing\n"
    "      --encoding=ENC   the lines into files and pipes: shift_jis (the default) or utf-8\n"
    "  -h, --help           show this help and exit\n"
    "  -V, --version        show the version and exit\n"
    "\n"
    "With FILE '-', standard input is cut. A FILE whose name begins with '-' is given as\n"
    "./-FILE, or after '--'.\n";

// How the lines name the input given as "-".
inline constexpr char standardInput[] = "standard input";

// What --version shows, with the version.
inline constexpr char version[] = "marlsplit %s\n";

// What an archive or a compressed file is, by its first bytes (io/archive_kind.h).
inline constexpr char zipKind[] = "a zip archive";
inline constexpr char gzipKind[] = "a gzip file";
inline constexpr char sevenZipKind[] = "a 7z archive";
inline constexpr char rarKind[] = "a RAR archive";
inline constexpr char lzhKind[] = "an LZH archive";

// An input that is an archive or a compressed file and holds no disk of the set: its name and
// what it is (io/archive_kind.h).
inline constexpr char archive[] = "marlsplit: %s is %s: extract the .d88 files from it first\n";

// A zip archive given as an input whose disk images cannot be read, with its name and why (a
// reason below); a disk image in it that cannot be read is named set.zip:disk1.d88 in cannotRead.
inline constexpr char zipRefused[] =
    "marlsplit: %s is a zip archive whose disk images cannot be read: %s\n";

// Why a zip archive, or a disk image in it, cannot be read (zip/zip_archive.h).
namespace zipReason {
inline constexpr char noImage[] = "it holds no .d88, .d77, .imd, .img, .scp or .hfe file";
inline constexpr char noDirectory[] = "its directory is missing: it is cut off or damaged";
inline constexpr char damagedDirectory[] = "its directory is damaged";
inline constexpr char severalParts[] = "it is one part of an archive split into several";
inline constexpr char zip64[] = "it is in the ZIP64 form, which only archives past 4 GB need";
inline constexpr char tooManyImages[] = "it holds more than %d disk images";
inline constexpr char overlapping[] = "its files share bytes, as a zip bomb's do";
inline constexpr char unsafeName[] =
    "a file's name in it leads out of its folders or holds control codes";
inline constexpr char encrypted[] = "it is encrypted";
inline constexpr char unknownMethod[] = "it is compressed in a way this program cannot read";
inline constexpr char tooLarge[] = "it is larger than %d MB, which no disk image is";
inline constexpr char sizesLie[] = "its size in the zip's directory is wrong";
inline constexpr char damagedData[] = "its compressed data is damaged";
inline constexpr char noMemory[] = "not enough memory to hold it";
}  // namespace zipReason

// After japanese::cannotOpen, the input's name and why it could not be opened.
inline constexpr char cannotOpenWhy[] = "marlsplit: %s: %s\n";

// A file cut with bytes the image did not give: its name, the sectors, the zero bytes and its
// length.
inline constexpr char notWhole[] = "marlsplit: %s: %s; %d of %d bytes are zeros\n";

// A file made whole with sectors an earlier image of its disk gave: its name, and which sectors
// came from where.
inline constexpr char completed[] = "marlsplit: %s: whole; %s\n";

// A file said not to be whole before, cut whole from a later image: its name, and the image
// (cutter/damage.h's describeSource).
inline constexpr char wholeAgain[] = "marlsplit: %s: whole, cut again from %s\n";

// A file with sectors whose good reads in the run differ: its name, and for each the version
// taken and how many good reads give it (cutter/damage.h's describeConflicts).
inline constexpr char readsDiffer[] = "marlsplit: %s: good reads differ; the file holds %s\n";

// A file cut with sectors the dump marks bad: its name and those sectors, with their marks.
inline constexpr char markedBad[] = "marlsplit: %s: %s\n";

// An image whose disk-number sector the dump marks bad is not cut: the input's name, the
// image's index, the mark and the number the sector reads.
inline constexpr char diskNumberMarked[] =
    "marlsplit: %s: image %d is not cut: its disk-number sector has %s in the dump (it reads "
    "%d)\n";

// An input that holds no disk of the set, and is no archive: its name, then for the images it
// holds, their count, and its name again for d88probe.
inline constexpr char noImage[] =
    "marlsplit: %s holds no disk of the set: it is no D88 image (d88probe %s tells more)\n";
inline constexpr char noDiskImage[] =
    "marlsplit: %s holds no disk of the set: its one image is not one (d88probe %s tells why)\n";
inline constexpr char noDiskImages[] =
    "marlsplit: %s holds no disk of the set: none of its %d images is one (d88probe %s tells "
    "why)\n";

// A disk image of a format that cannot hold a disk of the set (io/other_format.h), each after
// its Japanese twin.
inline constexpr char pc98HdmImage[] = "a PC-98 2HD image (1.2 MB)";
inline constexpr char fdiImage[] = "a PC-98 FDI image";
inline constexpr char dcpImage[] = "a PC-98 DCP or DCU image";
inline constexpr char pc88Image[] = "a PC-88 2D image (320 KB)";
inline constexpr char dd640Image[] = "a 2DD image (640 KB)";
inline constexpr char dd720Image[] = "a 2DD image (720 KB)";
inline constexpr char hd12Image[] = "a 2HD image (1.2 MB)";
inline constexpr char hd144Image[] = "a 2HD image (1.44 MB)";

// An input that is a disk image of a format that cannot hold a disk of the set: its name, what
// it is (io/other_format.h) and the kilobytes of one disk of the set.
inline constexpr char otherFormat[] =
    "marlsplit: %s is %s; the disks of this set are 2D (%d KB a disk)\n";

// The input could not be read in places, with its name and the reason; said once.
inline constexpr char cannotRead[] = "marlsplit: cannot read %s: %s\n";
// The reason when the input shrank while it was read: no file is written from it after that.
inline constexpr char changedWhileRead[] = "it changed while being read";

// An input that can only be read as a stream (a pipe) goes on past the 2 GiB it may be held in
// memory, with its name.
inline constexpr char streamTooLong[] =
    "marlsplit: %s: the stream goes on past 2 GiB; nothing of it is cut\n";

// An input that can only be read as a stream could not be held for want of memory, with its
// name.
inline constexpr char streamWithoutMemory[] =
    "marlsplit: %s: not enough memory to hold the stream\n";
// A disk image of a zip could not be held for want of memory, with its name (set.zip:disk1.d88).
inline constexpr char memberWithoutMemory[] = "marlsplit: %s: not enough memory to hold it\n";

// An input that is a flux capture could not be decoded for want of memory, with its name; and
// the reason alone, as d88probe gives it.
inline constexpr char captureWithoutMemory[] =
    "marlsplit: %s: not enough memory to hold the capture\n";
inline constexpr char captureWithoutMemoryReason[] = "not enough memory to hold the capture";

// The input goes on past the 2 GiB the reader addresses, with its name; said once.
inline constexpr char pastReach[] =
    "marlsplit: %s: the file goes on past 2 GiB; images there are not read\n";

// The input holds more images than the first 64 that are read, with its name and where the
// next starts, grouped by thousands; said once.
inline constexpr char moreImages[] =
    "marlsplit: %s: more than 64 images: only the first 64 are read; more start at offset %s\n";

// An image of the input declares more bytes than the input holds past its start, as a download
// that stopped leaves it: the input's name, the image's index, the bytes missing and the image's
// size, the numbers grouped by thousands.
inline constexpr char cutOff[] =
    "marlsplit: %s: image %d is cut off; %s of its %s bytes are missing\n";

// A flux capture whose table lists tracks past the end of the file, as a download that stopped
// leaves it: the input's name, the first and last capture track it holds whole, one after another
// as the table lists them, and how many the table lists; or, counted, how many it holds whole.
inline constexpr char captureCutOff[] =
    "marlsplit: %s is cut off: it holds tracks %d to %d of the %d its table lists\n";
inline constexpr char captureCutOffCounted[] =
    "marlsplit: %s is cut off: it holds %d of the %d tracks its table lists\n";

// A file cut not whole that leaves the file already under its name, which agrees with it in
// every sector a dump gave good: its name, twice.
inline constexpr char keptStanding[] =
    "marlsplit: %s: kept the %s already here; it agrees with this dump everywhere the dump is "
    "good\n";

// An output file that could not be written, with its name and the reason.
inline constexpr char cannotWrite[] = "marlsplit: cannot write %s: %s\n";
inline constexpr char isTheInput[] = "it is the input file";

// d88probe's usage, help, version and what it cannot do.
inline constexpr char probeUsage[] = "Usage: d88probe [--tracks] [--json] FILE...\n";
inline constexpr char probeHelp[] =
    "Shows what each D88 file holds, image by image, whether marlsplit recognises each image\n"
    "as a disk of the set, or why not, and which of its files the image does not hold whole;\n"
    "given several dumps of a disk, whether its files are whole with the dumps combined.\n"
    "\n"
    "      --tracks   add the sector IDs of every track\n"
    "      --json     write the same facts as one JSON document for all the files\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "With FILE '-', standard input is probed. A FILE whose name begins with '-' is given as\n"
    "./-FILE, or after '--'.\n";
inline constexpr char probeVersion[] = "d88probe %s\n";
inline constexpr char probeMistake[] = "d88probe: %s\n";
inline constexpr char probeCannotOpen[] = "d88probe: cannot open %s: %s\n";
inline constexpr char probeCannotRead[] = "d88probe: cannot read %s: %s\n";
inline constexpr char probeZipRefused[] =
    "d88probe: %s is a zip archive whose disk images cannot be read: %s\n";

// A write to standard output that failed, said at the end: the program's name and the reason.
inline constexpr char cannotWriteOutput[] = "%s: cannot write standard output: %s\n";

// The progress line of each file cut, with its name.
inline constexpr char cutting[] = "cutting ... %s\n";

// d88probe's plain verdict, a sentence a line.
inline constexpr char otherFormatVerdict[] =
    "This is %s; the disks of this set are 2D (%d KB a disk).";
inline constexpr char archiveVerdict[] =
    "This is %s, no D88 file: extract the .d88 files from it first.";
inline constexpr char noImageVerdict[] = "No D88 image: the file's %lld bytes are too few for one.";
inline constexpr char disksVerdict[] = "Disks of the set: %s.";
inline constexpr char allWholeVerdict[] = "Disk %c: all %d files whole.";
inline constexpr char notWholeVerdict[] = "Disk %c: %d of %d files not whole: %s.";
inline constexpr char noFilesVerdict[] = "Disk %c: no files to cut.";
inline constexpr char unsteadySectorsVerdict[] =
    "Only some revolutions read these sectors good: %s. The disk is wearing there, but each is "
    "taken from a revolution that read it good.";
inline constexpr char cutOffVerdict[] =
    "Image %d is cut off: %lld of its %lld bytes are missing; download or copy the file again.";
// A flux capture there was not enough memory to decode.
inline constexpr char captureWithoutMemoryVerdict[] =
    "There is not enough memory to hold the capture: close other programs, then probe it again.";
// A flux capture cut short, as captureCutOff and captureCutOffCounted count its tracks.
inline constexpr char captureCutOffVerdict[] =
    "The capture is cut off: it holds tracks %d to %d of the %d its table lists; download or copy "
    "the file again.";
inline constexpr char captureCutOffCountedVerdict[] =
    "The capture is cut off: it holds %d of the %d tracks its table lists; download or copy the "
    "file again.";
inline constexpr char allWholeCombinedVerdict[] =
    "Disk %c, all its dumps (%d) combined: all %d files whole.";
inline constexpr char notWholeCombinedVerdict[] =
    "Disk %c, all its dumps (%d) combined: %d of %d files not whole: %s.";
// A disk of the run with one dump, in the verdict on the run: nothing was combined.
inline constexpr char allWholeOneDumpVerdict[] = "Disk %c, one dump: all %d files whole.";
inline constexpr char notWholeOneDumpVerdict[] = "Disk %c, one dump: %d of %d files not whole: %s.";
// A file that holds images but no disk of the set; why each image is not one follows.
inline constexpr char noDiskInFileVerdict[] = "This file holds no disk of the set.";
// A file that does not begin as a D88 file does: it holds no image.
inline constexpr char notD88Verdict[] = "No D88 image: the file does not begin with one.";
// One of several files that could not be opened, with the reason.
inline constexpr char notOpenedVerdict[] = "The file could not be opened: %s.";
// Why an image is not a disk of the set, in plain words, one sentence for each reason; %s is
// the image: thisImage in the listing, imageNumbered in the verdict.
inline constexpr char thisImage[] = "This image";
inline constexpr char imageNumbered[] = "Image %d";
inline constexpr char noTrackReason[] =
    "%s is not a disk of the set (it has no track 79, where the disk number is). Is it empty, or "
    "a disk of another program?";
inline constexpr char trackOutsideReason[] =
    "%s cannot be read as a disk of the set (its track 79, where the disk number is, lies outside "
    "it). Is the file damaged?";
inline constexpr char noIdSectorReason[] =
    "%s is not a disk of the set (it has no disk-number sector). Is it a disk of another program?";
inline constexpr char zeroCountFirstReason[] =
    "%s cannot be read as a disk of the set (its track 79 ends before the disk-number sector). Is "
    "the image damaged?";
inline constexpr char idSectorEmptyReason[] =
    "%s cannot be read as a disk of the set (its disk-number sector holds no data). Is the dump "
    "incomplete?";
inline constexpr char numberAboveReason[] =
    "%s is not a disk of the set (its disk number is none of the set's). Is it a disk of another "
    "program?";
inline constexpr char numberMarkedBadReason[] =
    "%s may be a disk of the set, but the dump could not read its disk-number sector, so it is not "
    "cut. Dump the disk again.";
// A run of copies of one empty image, as a file padded after its images holds them.
inline constexpr char emptyImagesVerdict[] =
    "Images %d to %d are copies of one empty image, with no track: no disk of the set.";
// A double-click with no file: what dropping files onto the program, %s, does.
inline constexpr char probeDropFiles[] =
    "Drop one or several .d88 files onto %s to see what they hold.";

// What a run left, said where it ends, each sentence after its Japanese twin: whether the set is
// all there, each file not whole and what it lacks, and what to do about it.
inline constexpr char setComplete[] = "All seven disks of the set, A to G, are here.";
inline constexpr char setIncomplete[] = "Disks of the set found: %s; missing: %s.";
inline constexpr char letterRange[] = "%c to %c";
inline constexpr char wordsJoined[] = ", ";
inline constexpr char place[] = "track %d sector %d";
inline constexpr char placeStretch[] = "track %d sector %d to track %d sector %d";
inline constexpr char morePlaces[] = "and %d more";
inline constexpr char oneTrack[] = "track %d";
inline constexpr char severalTracks[] = "tracks %s";
// The sentences on a file take its name, its disk's letter and the sectors in words, in this
// order in both languages.
inline constexpr char sectorsNotRead[] =
    "%s: on disk %c, %s could not be read; the file holds zeros there.";
inline constexpr char sectorsShort[] = "%s: on disk %c, only part of %s could be read.";
inline constexpr char sectorsMarked[] =
    "%s: on disk %c, the dumping tool marked %s bad; the file holds the bytes as dumped.";
inline constexpr char sectorsMarkedInCapture[] =
    "%s: on disk %c, no revolution of the capture read %s good; the file holds the bytes as read.";
inline constexpr char readsUnsettled[] =
    "%s: on disk %c, the good reads of %s differ and no version is given by more than half of "
    "them; the file holds the one read most, the latest of those.";
inline constexpr char dumpAgainDrop[] =
    "Dump disk %c again (at least %s), then drop both dumps onto the program together: their good "
    "sectors are combined into whole files.";
inline constexpr char dumpAgainChoose[] =
    "Dump disk %c again (at least %s), then choose both dumps together: their good sectors are "
    "combined into whole files.";
inline constexpr char dumpAgainName[] =
    "Dump disk %c again (at least %s), then give both dumps to marlsplit together: their good "
    "sectors are combined into whole files.";
inline constexpr char captureAgainDrop[] =
    "Capture disk %c again with more revolutions (at least %s), then drop both captures onto the "
    "program together: their good sectors are combined into whole files.";
inline constexpr char captureAgainChoose[] =
    "Capture disk %c again with more revolutions (at least %s), then choose both captures "
    "together: their good sectors are combined into whole files.";
inline constexpr char captureAgainName[] =
    "Capture disk %c again with more revolutions (at least %s), then give both captures to "
    "marlsplit together: their good sectors are combined into whole files.";

// The closing lines of a window of its own, each after its Japanese twin.
inline constexpr char disksWritten[] = "Disks recognised: %s; %d files written.\n";
inline constexpr char diskWrittenOne[] = "Disks recognised: %s; 1 file written.\n";
inline constexpr char inputWithoutDisk[] =
    "%s holds no disk of the set: nothing was cut from it. Drop it onto d88probe.exe the same "
    "way to see why.\n";
inline constexpr char filesMadeWhole[] = "%d files were made whole with sectors of another dump.\n";
inline constexpr char fileMadeWhole[] = "1 file was made whole with sectors of another dump.\n";
inline constexpr char filesKept[] =
    "%d files already in the folder were kept: they agree with these dumps everywhere the dumps "
    "are good.\n";
inline constexpr char fileKept[] =
    "1 file already in the folder was kept: it agrees with these dumps everywhere the dumps are "
    "good.\n";
inline constexpr char filesNotWritten[] = "%d files could not be written: %s.\n";
inline constexpr char fileNotWritten[] = "1 file could not be written: %s.\n";
inline constexpr char inputArchived[] =
    "%s is an archive or a compressed file: extract the .d88 files from it first.\n";
inline constexpr char inputCutOff[] = "%s is cut off: download or copy it again.\n";
inline constexpr char inputChanged[] =
    "%s changed while it was read: drop it again once it is complete.\n";
inline constexpr char inputNotOpened[] = "%s could not be opened.\n";
inline constexpr char writtenTo[] = "files written to: %s\n";

// A double-click with nothing dropped, and the window waiting to close.
inline constexpr char dropFiles[] =
    "Drop .d88 files onto %s: their files are cut into a new folder beside them. Several files "
    "may be dropped together.";
inline constexpr char pressEnter[] = "press Enter to close this window.";

// The damage of a file's sectors, in the lines of marlsplit and d88probe and the page's; a sector
// is named as `place` names it, a stretch of them as `placeStretch` does.
// The mark a dump gives a sector it read bad, by its status byte; any other, with its byte.
inline constexpr char markIdCrc[] = "an ID CRC error";
inline constexpr char markDataCrc[] = "a data CRC error";
inline constexpr char markNoAddress[] = "no address mark";
inline constexpr char markNoData[] = "no data mark";
inline constexpr char markOther[] = "error mark 0x%02X";
// A sector read in part: the sector, the bytes it gave and the bytes the file takes of it.
inline constexpr char sectorShortOf[] = "%s short (%d of %d bytes)";
// A sector, or a stretch of them, that no dump gave.
inline constexpr char sectorsMissing[] = "%s missing";
// A sector the dump marks bad: the sector and its mark.
inline constexpr char sectorMarkedWith[] = "%s has %s in the dump";
// Where a sector came from: a revolution of a capture, counted from 1, or an image, counted from
// 0, and the input's name.
inline constexpr char fromRevolution[] = "revolution %d of %s";
inline constexpr char fromImage[] = "image %d of %s";
// Sectors taken from an earlier dump: the sectors and where from (fromRevolution, fromImage).
inline constexpr char sectorsTaken[] = "%s taken from %s";
// Sectors whose good reads differ: the sectors, where the version taken came from, how many
// good reads give it and how many there are; for one sector, and for a stretch.
inline constexpr char sectorVersion[] = "%s as %s gives it (%d of %d good reads)";
inline constexpr char sectorsVersion[] = "%s as %s gives them (%d of %d good reads each)";

// Whether an image is a disk of the set, and why not, in the lines of d88probe and the page's.
// A sector's ID: its C, H, R and N.
inline constexpr char sectorId[] = "C %d H %d R %d N %d";
// A track that holds no sector record.
inline constexpr char noRecords[] = "no records";
// An image recognised, with its disk's letter; one not, with why not (below).
inline constexpr char recognisedDisk[] = "disk %c";
inline constexpr char notRecognised[] = "no, %s";
// Why not, one for each reason: the track that holds the disk number, and as each says, the
// offset of its entry, the disk-number sector's ID (sectorId), the records the track holds
// (sectorId each, or noRecords), the disk number read and the highest of the set, the mark
// (markIdCrc...).
inline constexpr char noTrackWhy[] = "no track %d";
inline constexpr char trackOutsideWhy[] = "track %d lies outside the image (offset %u)";
inline constexpr char idSectorEmptyWhy[] = "sector %s is on track %d but gives no data";
inline constexpr char noIdSectorWhy[] = "no sector %s on track %d; it holds: %s";
inline constexpr char zeroCountFirstWhy[] =
    "the walk of track %d ends at a sector count of 0 before sector %s; it holds: %s";
inline constexpr char numberAboveWhy[] = "disk number %d is above %d";
inline constexpr char numberMarkedBadWhy[] =
    "the disk-number sector has %s in the dump (it reads %d)";

// d88probe's listing of a file, line by line, in English alone.
namespace listing {
// A media type byte no D88 file has.
inline constexpr char unknownMedia[] = "unknown";
// What holds the images, where it is not a D88 file, before their count on the first line.
inline constexpr char imdFile[] = "an ImageDisk file, ";
inline constexpr char rawImages[] = "raw sector images, ";
inline constexpr char scpCapture[] = "a SuperCard Pro capture of ";
inline constexpr char hfeCapture[] = "an HFE capture of ";
// The first line: the file's name, then its length and, for an archive, its kind (zipKind...)
// with how many images it reads as all the same; or its container (imdFile...) and how many
// images or revolutions it holds, each revolution an image.
inline constexpr char file[] = "file: \"%s\"";
inline constexpr char archivedFile[] = ", %lld bytes, %s: extract the .d88 files from it first\n";
inline constexpr char readAsImages[] = "read as D88 images all the same: %d image%s\n";
inline constexpr char heldImages[] = ", %lld bytes, %s%d %s%s%s\n";
inline constexpr char image[] = "image";
inline constexpr char revolution[] = "revolution";
inline constexpr char oneRevolutionImage[] = ", an image";
inline constexpr char eachRevolutionImage[] = ", each an image";
// An image: its index, offset and size; its name (quoted by the listing); its media type byte
// and its name (2D...); how many tracks it has and how many lie outside it.
inline constexpr char imageLine[] = "image %d: offset %u, size %u\n";
inline constexpr char name[] = "  name: ";
inline constexpr char mediaType[] = "\n  media type: 0x%02X (%s)\n";
inline constexpr char tracks[] = "  tracks: %d present, %d outside the image\n";
// Whether it is recognised: recognition's words (disk A, or no, and why), or no, with the
// reasons in plain words on lines of their own after it.
inline constexpr char recognised[] = "  recognised: %s\n";
inline constexpr char notRecognised[] = "  recognised: no\n";
// The files of a disk of the set: how many, and how many are not whole and why; the sectors of
// deleted data; and the sectors whose good reads differ, in cutter/damage.h's words.
inline constexpr char filesWhole[] = "  files: %d, all whole\n";
inline constexpr char filesNotWhole[] = "  files: %d, %d not whole: %s\n";
inline constexpr char deletedData[] = "  deleted data, no damage: %s\n";
inline constexpr char readsDiffer[] = "  good reads differ: %s\n";
// With --tracks, a track of an image: its index and its records (sectorId each, or noRecords).
inline constexpr char track[] = "  track %d: %s\n";
// A run of copies of one empty image: the first and last index and how many, their size; then,
// after their name (quoted by the listing), the first and the last offset.
inline constexpr char emptyRun[] = "images %d to %d: %d copies of one empty image (size %u, name ";
inline constexpr char emptyRunEnd[] = ", no tracks), offsets %u to %u\n";
// Revolutions counted from 1: one, or several joined by ", " with "and" before the last.
inline constexpr char oneRevolution[] = "revolution ";
inline constexpr char severalRevolutions[] = "revolutions ";
inline constexpr char lastJoined[] = " and ";
// A measure with its unit, or the lowest and highest where they differ.
inline constexpr char measure[] = "%s %s";
inline constexpr char measureRange[] = "%s to %s %s";
// A read of a sector on a --tracks line: its ID (sectorId), and that it was deleted data, or
// its mark (markIdCrc...).
inline constexpr char deletedRead[] = "%s (deleted data)";
inline constexpr char markedRead[] = "%s (%s)";
// With --tracks, a revolution of a capture track: the track, the revolution counted from 1, its
// data rate and length (measure), a colon after them when there are any, and its sectors
// (deletedRead, markedRead or sectorId each, or noSectors).
inline constexpr char captureTrack[] = "  capture track %d, revolution %d: %s%s%s\n";
inline constexpr char noSectors[] = "no sectors";
// A capture: what its revolutions read (captureInWords), its sectors (captureSectorsInWords),
// each sector not every revolution read good and alike, and the capture tracks with no sector.
inline constexpr char capture[] = "capture: %s\n";
inline constexpr char captureSectors[] = "  sectors: %s\n";
inline constexpr char unsteadySector[] = "  %s\n";
inline constexpr char emptyCaptureTracks[] = "  capture tracks with no sector: %s\n";
// A sector not every revolution read good and alike, after its place: the capture track it was
// found on, where that is not its own; the revolutions that read it good (severalRevolutions...),
// every one or none; those that read it bad, with the mark (markIdCrc...); those that did not
// find it; and whether its good reads or its bad reads differ.
inline constexpr char onCaptureTrack[] = " (capture track %d)";
inline constexpr char goodInNone[] = ": good in no revolution";
inline constexpr char goodInEvery[] = ": good in every revolution";
inline constexpr char goodIn[] = ": good in %s";
inline constexpr char badIn[] = "; %s in %s";
inline constexpr char notFoundIn[] = "; not found in %s";
inline constexpr char goodReadsDiffer[] = "; its good reads differ";
inline constexpr char badReadsDiffer[] = "; its bad reads differ, as a weak bit makes them";
// What a capture's revolutions read: how many capture tracks hold sectors, with an s after
// several; the data rate (measureRange); the length of a revolution (measureRange) and the
// speed it gives (rpm).
inline constexpr char tracksWithSectors[] = "%d track%s with sectors";
inline constexpr char readAt[] = ", read at %s";
inline constexpr char revolutionsOf[] = ", revolutions of %s%s";
inline constexpr char rpm[] = " (%.0f rpm)";
// A capture's sectors: how many, when every revolution read all good; or how many every
// revolution, some and none read good.
inline constexpr char sectorsGoodInEvery[] = "%d, good in every revolution";
inline constexpr char sectorsGoodInSome[] =
    "%d; %d good in every revolution, %d in some, %d in none";
// The JSON document's words on a capture: what its revolutions read, then its sectors.
inline constexpr char captureWords[] = "%s; sectors: %s";
// Notes on the scan of the whole file, each on a line of its own (note).
inline constexpr char note[] = "note: %s\n";
// An image whose size field is 0: its index and offset.
inline constexpr char zeroSizeImage[] =
    "image %d has an image-size field of 0, so the scan finds it again and again at offset %u";
// An image that runs past the end of the file: its index and by how many bytes.
inline constexpr char overrun[] = "image %d runs past the end of the file by %lld bytes";
// A file past 2 GiB: the offset from which images are not read.
inline constexpr char pastReach[] =
    "the file goes on past 2 GiB; images from offset %lld on are not read";
inline constexpr char failsChecksum[] =
    "the capture's checksum does not match its bytes: the file was damaged after it was written";
// A capture cut short: as english::captureCutOff and captureCutOffCounted count its tracks.
inline constexpr char captureCutOff[] =
    "the capture is cut off: it holds tracks %d to %d of the %d its table lists";
inline constexpr char captureCutOffCounted[] =
    "the capture is cut off: it holds %d of the %d tracks its table lists";
inline constexpr char readInPart[] =
    "not every revolution of the capture is read: its tracks point at the same flux again and "
    "again";
inline constexpr char notD88[] = "no image: the file does not begin with a D88 image header";
// A file too short for an image: its length.
inline constexpr char tooShort[] =
    "no image: the file's %lld bytes are too few for an image header";
// More images than are read: the offset where the next starts.
inline constexpr char moreImages[] =
    "more than 64 images: only the first 64 are read; more start at offset %lld";
// Bytes after the last image: how many.
inline constexpr char trailingBytes[] =
    "%lld trailing bytes after the last image, too few for an image header";
}  // namespace listing

}  // namespace english
