// The exclusion patterns of the settings' text, and how a comparison's note names them.

import type { RecordedScope } from '../bridge/wire'

/** One pattern a line, surrounding blanks dropped; blank lines and "#" comments skipped. */
export function exclusionPatterns(text: string): string[] {
  return text
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter((line) => line !== '' && !line.startsWith('#'))
}

/** "node_modules, *.tmp", "nothing"; with other file systems when the scan entered them. */
export function scopeText(scope: RecordedScope): string {
  const left = scope.exclusions.length > 0 ? scope.exclusions.join(', ') : 'nothing'
  return scope.cross_file_systems ? `${left} (entering other file systems)` : left
}

/** The note beside a comparison whose two scans walked different things. */
export function scopeDifferenceNote(current: RecordedScope, snapshot: RecordedScope): string {
  return (
    `The two scans left out different things: this scan left out ${scopeText(current)}; the snapshot's scan left out ${scopeText(snapshot)}. ` +
    'What only one of them left out shows as new or deleted.'
  )
}
