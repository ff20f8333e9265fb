// What the home page says under the path field when a scan cannot start at that path.

import type { ScanRootProblem } from '../bridge/wire'

const plainWords: Record<ScanRootProblem['problem'], string> = {
  missing: 'No such folder',
  denied: 'Permission denied: you cannot read this folder',
  not_folder: 'This is a file, not a folder',
  unreadable: 'This folder cannot be read',
}

/** The problem in plain words; a problem this page does not know reads as unreadable. */
export function rootProblemText(problem: ScanRootProblem): string {
  return plainWords[problem.problem] ?? plainWords.unreadable
}
