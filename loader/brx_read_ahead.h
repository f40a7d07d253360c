#ifndef KNOBFLIP_LOADER_BRX_READ_AHEAD_H
#define KNOBFLIP_LOADER_BRX_READ_AHEAD_H

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/platform/platform.h"
#include "loader/brx_file_text.h"
#include "loader/brx_sub_file_search.h"

/// The sub-files of a tree searched for and read on a thread of their own while the tree loads,
/// ahead of the pass that needs them: the thread follows the references of every file it reads,
/// depth first and in the order written, as the pass goes, and searches for each name once. The
/// pass takes what the thread found instead of searching itself; a name that the thread has not
/// come to yet is the pass's own, and the thread passes it over. What the pass has not taken when
/// it takes something found well after it, it has gone past: that is dropped, and so is the oldest
/// of what waits when too much does.
class BRXReadAhead {
 public:
  /// What the search for a name found, as openFirstSubFileCandidate tells it.
  struct Found {
    /// Open and read to its end; null when no candidate opened.
    std::FILE* file = nullptr;
    /// As openFirstSubFileCandidate writes it into a buffer of kTextBufferSize bytes.
    std::string path;
    BRXSubFilePlace place = BRXSubFileNowhere;
    /// errno as the search left it.
    int reason = 0;
    platform::FileFacts facts{0, {0, 0}};
  };

  /// Starts the thread on the references of the file ROOTPATH (opened as written), searching as
  /// the tree does from LIBRARYDIRECTORY and WORKINGDIRECTORY (null: not known). Null where the
  /// worker pool runs no threads, so that a load meant for the main thread alone stays there, or
  /// when no thread starts.
  static std::unique_ptr<BRXReadAhead> start(const char* rootPath, const char* libraryDirectory,
                                             const char* workingDirectory);
  /// Ends the thread and closes the files found that were not taken.
  ~BRXReadAhead();
  BRXReadAhead(const BRXReadAhead&) = delete;
  BRXReadAhead& operator=(const BRXReadAhead&) = delete;

  /// Takes what the search for NAME (as the tree searches it) found, waiting while the thread is at
  /// it; false when the thread has not come to NAME, which is then the caller's to search.
  bool take(const std::string& name, Found* found);
  /// Hands over the text of FILE, when FILE is the file that take gave last, as
  /// BRXFileText::readBytes read it, with the error of that read; false for any other file.
  bool takeText(std::FILE* file, BRXFileText::Bytes* text, int* error);

 private:
  /// What the thread found for a name: being searched until READY.
  struct Entry {
    uint64_t order = 0;
    bool ready = false;
    Found found;
    BRXFileText::Bytes text;
    int readError = 0;
  };

  BRXReadAhead(const char* rootPath, const char* libraryDirectory, const char* workingDirectory);
  /// The thread's work: the root file's references, then every name they lead to.
  void run();
  /// The search for NAME and the read of what it found, into ENTRY.
  void search(const std::string& name, Entry* entry) const;
  /// Whether the search that found FOUND failed for want of what the thread itself holds.
  static bool isOwnShortage(const Found& found);
  /// Queues the names of the references in TEXT from its line at NEXT on, up to MOST of them, so
  /// that the first is searched first; NEXT moves past the lines read. The thread's alone.
  void queueReferences(const BRXFileText::Bytes& text, std::size_t* next, std::size_t most);
  /// Drops what the thread found for ENTRY; its file goes into TOCLOSE. Under the lock.
  void drop(std::unordered_map<std::string, Entry>::iterator entry, std::vector<std::FILE*>* toClose);
  /// take, under the lock; the files dropped go into TOCLOSE.
  bool takeLocked(const std::string& name, Found* found, std::vector<std::FILE*>* toClose);
  /// Wakes the thread, asleep with all it may hold found, once the pass has taken half of it: a
  /// wake-up for every take would cost the pass more than the search it saves. Under the lock.
  void wakeWhenDrained();
  /// Ends the thread, once.
  void stop();
  /// The thread's body: runs the read-ahead being started.
  static void runStarted();
  /// Ends the thread of the read-ahead that runs, if any: at exit, before what it uses goes.
  static void stopRunning();

  const std::string rootPath;
  const std::string libraryDirectory;
  const std::string workingDirectory;
  const bool workingDirectoryKnown;

  std::mutex mutex;
  // Wakes the thread when it may go on, and the pass when a search it waits for is done.
  std::condition_variable wake;
  std::condition_variable done;
  // The thread's alone: the names still to search, the next at the back, and every name it came
  // to, in lower case, as a name is searched once however it is written.
  std::vector<std::string> queued;
  std::unordered_set<std::string> seen;
  // The names that the pass searched itself before the thread came to them, in lower case.
  std::unordered_set<std::string> claimed;
  std::unordered_map<std::string, Entry> entries;
  // The names of ENTRIES by the order in which the thread came to them.
  std::map<uint64_t, std::string> byOrder;
  uint64_t nextOrder = 0;
  // The entries ready and not taken.
  std::size_t held = 0;
  bool stopping = false;
  // Whether the thread waits for room or for names.
  bool asleep = false;
  std::thread thread;

  // The text of the file that take gave last, until takeText; the pass's alone.
  std::FILE* givenFile = nullptr;
  BRXFileText::Bytes givenText;
  int givenError = 0;
};

#endif
