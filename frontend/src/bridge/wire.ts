// Records as the backend writes them. Entry ids stay decimal text: they are 64-bit and would
// lose digits as JavaScript numbers.

export interface Timestamp {
  secs_since_epoch: number
  nanos_since_epoch: number
}

export interface DirDiff {
  new_dir_flag: boolean
  deleted_dir_flag: boolean
  previous_size: number
  prev_num_files: number
  prev_num_subdir: number
}

export interface FileDiff {
  new_file_flag: boolean
  deleted_file_flag: boolean
  previous_size: number
}

export interface DirMeta {
  size: number
  num_files: number
  num_subdir: number
  diff?: DirDiff | null
  created: Timestamp
  modified: Timestamp
}

export interface FileMeta {
  size: number
  diff?: FileDiff | null
  created: Timestamp
  modified: Timestamp
  /** Present only for a file with several hard links: how many names it has. */
  links?: number
}

/** Which size a record carries: the files' lengths, or the bytes they take on disk. */
export type SizeUsage = 'apparent' | 'disk'

/** A folder where another file system, or a bind mount, begins. */
export interface MountInfo {
  /** other_device: another file system; bind: the same file system again; repeat: a folder already counted. */
  kind: 'other_device' | 'bind' | 'repeat'
  /** "8:17" on Linux. */
  device: string
  /** "/dev/sdb1"; empty when the system does not say. */
  source: string
  fs_type: string
  path: string
  /** Its entries are in the tree (a bind mount, or another file system the scan was told to cross). */
  entered?: boolean
}

export interface DirView {
  meta: DirMeta
  name: string
  id: string
  /** Asked for with `usage`: which size `meta.size` is. */
  usage?: SizeUsage
  /** Asked for with `mounts`: the mount that begins at this folder. */
  mount?: MountInfo
}

export interface FileView {
  meta: FileMeta
  name: string
  id: string
}

export interface DirListing {
  subdirviews: DirView[]
  files: FileView[]
}

export interface DiskInfo {
  name: string
  desc: string
}

/** One snapshot as `list_snapshots` answers it, newest first. */
export interface SnapshotRecord {
  /** The name without ".db", as the save wrote it: pass it on as it is, never form it again. */
  stem: string
  letter: string
  /** "YYYY-MM-DD HH:MM:SS", local time of the save. */
  date_time: string
  /** The save time as twelve digits YYYYMMDDhhmm. */
  date_sort_key: number
  /** The root's size in bytes. */
  size: number
  /** The scanned root; null for a file saved without names. */
  root: string | null
  entry_count: number | null
  format_version: number | null
}

export interface SnapshotFileInfo {
  drive_letter: string
  date_time: string
  date_sort_key: number
  size: number
}

export interface CommandError {
  user_error_string_desc: string
  library_generated_error_desc: string
  err_code: number
}

/** The answer of `check_scan_root` for a path that cannot be scanned. */
export interface ScanRootProblem {
  problem: 'missing' | 'not_folder' | 'denied' | 'unreadable'
  /** The system's message and error number: "Permission denied (os error 13)". */
  reason: string
}

/** Every answer of the bridge, whichever door it came through. */
export type Outcome<T> = { ok: T } | { err: CommandError } | { rejected: string }

export type ChangeKind = 'grown' | 'shrunk' | 'new' | 'deleted'

export type ChangeCounts = Record<ChangeKind, number>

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

/** One element of the `get_file_types` answer: ".iso", ".so" (versioned libraries too) or "no extension". */
export interface FileTypeTotal {
  type: string
  size: number
  count: number
  /** Of the size of every file counted, 0 to 1. */
  share: number
}

/** The `get_items_below` answer: entries at any depth below a folder, and below each subfolder as [name, items]. */
export interface ItemsBelowAnswer {
  items: number
  files: number
  folders: number
  subfolders: [string, number][]
}

/** One element of the `largest_files` answer. */
export interface LargestFile {
  path: string
  name: string
  size: number
  modified: Timestamp
}

/** An entry whose name matched a search, with its full path. */
export interface NameMatch {
  path: string
  name: string
  is_dir: boolean
  size: number
  modified: Timestamp
}

/** The `find_entries` answer: the largest matches first; `matched` counts them all. */
export interface NameSearch {
  entries: NameMatch[]
  matched: number
  capped: boolean
}

/** What a scan walked: the patterns it left out and whether it entered other file systems. */
export interface RecordedScope {
  exclusions: string[]
  cross_file_systems: boolean
}

/** The `compare_scan_scope` answer. */
export interface ScopeComparison {
  same: boolean
  current: RecordedScope
  snapshot: RecordedScope
}

/** One element of the `get_path_history_points` answer. */
/** One snapshot's size of the path in a forecast. */
export interface ForecastPoint {
  name: string
  /** When the snapshot's scan ended, in seconds since 1970 UTC. */
  time: number
  size: number
  /** Inside the fitted window, after the last clean-up. */
  used: boolean
}

export interface DiskFill {
  mount_path: string
  total_bytes: number
  free_bytes: number
  full_in_days: number | null
  full_in_earliest_days: number | null
  full_in_latest_days: number | null
  /** Null when the figures are the system's now; else when the save that recorded them ended (seconds since 1970 UTC). */
  measured_at: number | null
}

export type GrowthTrend = 'growing' | 'shrinking' | 'steady' | 'needs_more'

/** How fast a path grows across its snapshots and, for a disk, when it fills. */
export interface PathForecast {
  path: string
  trend: GrowthTrend
  more_needed: number
  window_days: number
  /** Bytes a day, and the range from the spread of the pair slopes. */
  per_day: number
  low_per_day: number
  high_per_day: number
  restarted: boolean
  points: ForecastPoint[]
  disk: DiskFill | null
}

export interface HistoryTimePoint {
  stem: string
  /** The local save time, "YYYY-MM-DD hh:mm:ss". */
  date_time: string
  date_sort_key: number
  size: number
  /** The root the snapshot was saved for; null when it was saved without names. */
  root: string | null
}

/** What became of one path of `move_to_trash`, `delete_permanently` or `restore_from_trash`. */
export interface RemovalOutcome {
  path: string
  done: boolean
  /** Why not, in the system's words; null when done. */
  error: string | null
  /** A delete only: how many entries could not be removed, and the first few. */
  left_count?: number
  left?: { path: string; error: string }[]
}

export interface RemovalReport {
  entries: RemovalOutcome[]
  /** The tree's root after the change. */
  root: DirView | null
}

/** The answer of `fleet_store`: whether the program reads a fleet store, and which. */
export type FleetStoreInfo = { connected: false } | { connected: true; host: string; database: string; user: string }

/** A scanned root of a fleet host as its newest stored snapshot left it. */
export interface FleetRoot {
  path: string
  snapshots: number
  /** Stem of the newest snapshot. */
  last_snapshot: string
  /** ISO 8601, UTC. */
  last_time: string
  size: number
  disk_total: number | null
  disk_free: number | null
  growth_per_week: number | null
  full_in_days: number | null
}

/** One host of the fleet store, with its roots by path. */
export interface FleetHost {
  host_name: string
  machine_id: string
  last_push: string
  roots: FleetRoot[]
}

/** The answer of `fleet_history`: a folder's size in each stored snapshot of its root, oldest first. */
export interface FleetHistory {
  host_name: string
  root: string
  path: string
  /** size null: the folder did not exist then. */
  points: { snapshot: string; time: string; size: number | null }[]
}

/** A folder in a stored snapshot; the last two keys come with a comparison only. */
export interface FleetFolder {
  name: string
  path: string
  /** null: deleted since the compared snapshot. */
  size: number | null
  folders: number
  files: number
  /** null: new since the compared snapshot. */
  prev_size?: number | null
  /** null: unchanged. */
  kind?: ChangeKind | null
}

/** The answer of `fleet_tree`. */
export interface FleetTree {
  host_name: string
  root: string
  snapshot: string
  time: string
  compare_to: string | null
  compare_time: string | null
  folder: FleetFolder
  children: FleetFolder[]
}
