import type { ChangeCounts, ChangeKind } from './change-format'

/** One entry (or one folder's many small changes) that explains a change of size. */
export interface SpaceChangeItem {
  path: string
  is_dir: boolean
  kind: ChangeKind
  size: number
  prev_size: number
  change: number
  /** 0 for the entry itself; 2 or more for a folder item standing for that many changes inside it. */
  merged: number
}

/** The answer of `where_space_went`. */
export interface WhereSpaceWent {
  root: string
  size: number
  prev_size: number
  items: SpaceChangeItem[]
  total_items: number
  counts: ChangeCounts
}
