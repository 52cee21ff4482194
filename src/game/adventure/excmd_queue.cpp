// The system windows' table and their request queue, worked by number.
#include <cstring>

#include "game/adventure/excmd.h"
#include "game/adventure/syscmd.h"

int32_t ExCmdTable[ExCmdGroupCount][ExCmdGroupWords];
ExCmdQueueRec ExCmdQueue;
uint8_t ExCmdMoviesSuspended[ExCmdGroupCount];

namespace {

bool matches(int32_t word, int group) { return group < 0 || ((word >> 8) & 0xFF) == group; }

// Where the index-th match is (the first for index < 0 when negatives are
// allowed), the matches passed before stopping and the last match seen.
struct Search {
  int at = -1;
  int counted = 0;
  int last = -1;
};

Search find(int group, int index, bool negativeIsFirst) {
  Search s;
  const int count = ExCmdQueue.count;
  for (int i = 0; i < count; ++i) {
    if (!matches(ExCmdQueue.words[i], group)) continue;
    if ((index < 0 && negativeIsFirst) || s.counted == index) {
      s.at = i;
      return s;
    }
    ++s.counted;
    s.last = i;
  }
  return s;
}

// The match an overwrite or removal takes: the index-th, else the last one
// when the index is past the queue; -1 for none.
int target(const Search& s, int index) {
  if (s.at >= 0) return s.at;
  return index >= ExCmdQueue.count ? s.last : -1;
}

void insertAt(int position, int32_t word) {
  int& count = ExCmdQueue.count;
  if (position >= ExCmdQueueSize) return;  // the end of a full queue: the new word is dropped
  if (count >= ExCmdQueueSize) count = ExCmdQueueSize - 1;  // room made by dropping the last word
  std::memmove(&ExCmdQueue.words[position + 1], &ExCmdQueue.words[position],
               static_cast<size_t>(count - position) * sizeof(int32_t));
  ExCmdQueue.words[position] = word;
  ++count;
}

void removeAt(int position) {
  int& count = ExCmdQueue.count;
  std::memmove(&ExCmdQueue.words[position], &ExCmdQueue.words[position + 1],
               static_cast<size_t>(count - position - 1) * sizeof(int32_t));
  --count;
}

bool inTable(int group, int entry) { return group >= 0 && group < ExCmdGroupCount && entry >= 0 && entry < 16; }

}  // namespace

int32_t SYSexCmd(int op, int group, int entry, int32_t* word) {
  // A queue count from anywhere but these operations is not trusted.
  if (ExCmdQueue.count < 0 || ExCmdQueue.count > ExCmdQueueSize) ExCmdQueue.count = 0;
  const int index = entry;
  const int32_t value = word ? *word : 0;
  switch (op) {
    case 0:
      std::memset(ExCmdTable, 0, sizeof ExCmdTable);
      ExCmdQueue = {};
      return 0;
    case 1:
      if (word && inTable(group, entry)) std::memcpy(&ExCmdTable[group][entry * ExCmdEntryWords], word, 32 * 4);
      return 0;
    case 2:
      if (!word || !inTable(group, entry) || value < 0 || value >= ExCmdEntryWords) return 0;
      return ExCmdTable[group][entry * ExCmdEntryWords + value];
    case 16: {
      int kept = 0;
      for (int i = 0; i < ExCmdQueue.count; ++i)
        if (!matches(ExCmdQueue.words[i], group)) ExCmdQueue.words[kept++] = ExCmdQueue.words[i];
      ExCmdQueue.count = kept;
      return 0;
    }
    case 17: {
      int n = 0;
      for (int i = 0; i < ExCmdQueue.count; ++i) n += matches(ExCmdQueue.words[i], group) ? 1 : 0;
      return n;
    }
    case 18: {
      const Search s = find(group, index, index == -1);
      if (s.at >= 0) return ExCmdQueue.words[s.at];
      if (index >= ExCmdQueue.count && s.last >= 0) return ExCmdQueue.words[s.last];
      return s.counted;
    }
    case 19: {
      const Search s = find(group, index, true);
      int position = ExCmdQueue.count;  // no match at all appends
      if (s.at >= 0) position = s.at;
      else if (index >= ExCmdQueue.count && s.last >= 0) position = s.last + 1;
      insertAt(position, value);
      return s.counted;
    }
    case 20: {
      const Search s = find(group, index, true);
      const int at = target(s, index);
      if (at >= 0) ExCmdQueue.words[at] = value;
      return s.counted;
    }
    case 21: {
      const Search s = find(group, index, true);
      const int at = target(s, index);
      if (at >= 0) removeAt(at);
      return s.counted;
    }
    default:
      return 0;
  }
}
