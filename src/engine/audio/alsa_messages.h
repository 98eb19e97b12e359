#pragma once
// Where the complaints of libasound go. SDL's sound backend loads it, and by default it
// prints to stderr: on a machine without a sound card every start printed a screenful of
// "cannot find card" lines before the shell fell back to the null device. With this in
// place ALSA's messages go to the log: while a device is being opened they are collected
// and become part of the reason it did not open (or a warning when it opened anyway); at
// any other time each one is a warning. Without ALSA at build time this does nothing.
#include <string>
#include <vector>

namespace engine {

class AlsaMessages {
 public:
  // Collects what ALSA says, on any thread, until destroyed.
  AlsaMessages();
  ~AlsaMessages();
  AlsaMessages(const AlsaMessages&) = delete;
  AlsaMessages& operator=(const AlsaMessages&) = delete;

  // The first two distinct messages and the last one, joined by "; " (empty when ALSA said
  // nothing): the first say where ALSA's search went wrong, the last what it gave up on.
  std::string Summary() const;

  // Called by ALSA's error handler, under its lock.
  void Add(std::string message);

 private:
  std::vector<std::string> first_;  // distinct, in order
  std::string last_;                // the latest one not in first_
  bool skipped_ = false;            // messages came between first_ and last_
  AlsaMessages* previous_ = nullptr;
};

}  // namespace engine
