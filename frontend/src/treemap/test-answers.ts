// Small treemap answers for the page's tests.

import type { TreemapFullAnswer, TreemapLeanAnswer } from '../bridge/treemap-answer'
import { TILE_DELETED, TILE_FOLDER, TILE_NEW, TILE_REST } from './treemap-tiles'

// A map of 10 by 6: folder "docs" (left) holding a.pdf and a merged tile, "gone" (a deleted
// file, right top) and "new.txt" (right bottom).
export const answer: TreemapFullAnswer = {
  width: 10,
  height: 6,
  count: 5,
  compared: true,
  kinds: ['other', 'image', 'video', 'audio', 'archive', 'document', 'code', 'binary', 'database', 'folder', 'rest'],
  rects: [0, 0, 6, 6, 6, 0, 10, 3, 6, 3, 10, 6, 1, 1, 5, 4, 1, 4, 5, 5],
  parents: [-1, -1, -1, 0, 0],
  depths: [0, 0, 0, 1, 1],
  kind: [9, 5, 0, 5, 10],
  flags: [TILE_FOLDER, TILE_DELETED, TILE_NEW, 0, TILE_REST],
  sizes: [600, 300, 300, 500, 100],
  changes: [100, -300, 300, 0, 100],
  names: ['docs', 'gone.pdf', 'new.txt', 'a.pdf', ''],
  merged: [4, 12],
}

/** The same map, lean: named are the folder and the merged tile only. */
export const leanAnswer: TreemapLeanAnswer = {
  lean: true,
  width: 10,
  height: 6,
  count: 5,
  compared: true,
  kinds: answer.kinds,
  boxes: [0, 0, 6, 6, 6, 0, 4, 3, 6, 3, 4, 3, 1, 1, 4, 3, 1, 4, 4, 1],
  runs: [-1, 3, 0, 2],
  kind: answer.kind,
  flags: answer.flags,
  changes: answer.changes,
  named: [0, 4],
  names: ['docs', ''],
  sizes: [600, 100],
  merged: [4, 12],
}
