// query_new_dir_object with `compact: true` answers every record as an array of its values
// (docs/bridge.md, "Compact listings"): a browser parses that several times faster than the
// same records as objects.

import type { DirView, FileView, MountInfo, SizeUsage } from './wire'

/** Rows as asked for; records of the object form (a backend or fake that ignores `compact`) pass through. */
export interface CompactListing {
  subdirviews: (unknown[] | DirView)[]
  files: (unknown[] | FileView)[]
  /** Asked for with `largest`: how many entries were left out, and their total size. */
  rest?: ListingRest
  /** Asked for with `usage`: which size the records carry. */
  usage?: SizeUsage
  /** Asked for with `mounts`: the folders where a mount begins, by folder id. */
  mounts?: Record<string, MountInfo>
}

export interface ListingRest {
  count: number
  size: number
}

/** One page of a folder's records in the order asked, with the folder's totals (list_page). */
export interface ListingPage {
  folders: number
  files: number
  size: number
  offset: number
  /** Asked for with `find`: the place of the record of that name in the order, or null. */
  found?: number | null
  /** The page's records: its folders, then its files. */
  rows: CompactListing
}
