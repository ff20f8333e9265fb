// Every backend command the page sends, typed once. Wire names and argument keys are the
// backend's and must not change; the function names say what each does.

import type { CompactListing, ListingPage } from './compact-listing'
import { invokeCommand } from './invoke'
import type { TreemapAnswer, TreemapNames } from './treemap-answer'
import { readTreemapOutcome } from './read-treemap'
import { usageArguments } from '../stores/size-basis-store'
import type {
  DirView,
  DiskInfo,
  FleetHistory,
  FleetHost,
  FleetStoreInfo,
  FleetTree,
  FileTypeTotal,
  HistoryTimePoint,
  ItemsBelowAnswer,
  LargestFile,
  NameSearch,
  PathForecast,
  RemovalReport,
  ScanRootProblem,
  ScopeComparison,
  SnapshotFileInfo,
  SnapshotRecord,
  WhereSpaceWent,
} from './wire'

export const listDisks = () => invokeCommand<DiskInfo[]>('retreive_disks', {})

export interface ScanRequest {
  target: string
  /** Stem of the snapshot to compare with; empty when none. */
  snapshotFile: string
  snapshotFlag: boolean
  /** Patterns left out of the walk; absent: nothing left out. */
  exclude?: string[]
  /** Also enter other file systems below the root; absent: stay on the root's. */
  crossFileSystems?: boolean
}

/** Scans a disk or folder into the backend's current tree; answers its root. */
export const scanTarget = (request: ScanRequest) => invokeCommand<DirView>('disk_scan', { ...request, ...usageArguments() })

/** Whether the current tree's scan and the snapshot's left out the same things, and what each did. */
export const compareScanScope = (snapshot: string) => invokeCommand<ScopeComparison>('compare_scan_scope', { snapshot })

/** Why a path cannot be scanned, in the system's words; null when it is a folder that can be read. */
export const checkScanRoot = (target: string) => invokeCommand<ScanRootProblem | null>('check_scan_root', { target })

/** Stops the running scan, which then answers the cancelled error. */
export const cancelScan = () => invokeCommand<null>('cancel_scan', {})

/** Saves the backend's current tree as a new snapshot of the disk. */
export const saveCurrentTree = (disk: string) => invokeCommand<null>('write_current_tree', { selectedDisk: disk })

/**
 * A directory's children, asked for as rows, which parse far faster for large folders; see
 * entriesOfListing. With `largest`, only that many of the largest children, and the rest summed.
 */
export const listDirectory = (pathList: string[], compare: boolean, comparisonStem: string, largest?: number) =>
  invokeCommand<CompactListing>('query_new_dir_object', {
    pathList,
    snapshotFlag: compare,
    prevSnapshotFilePath: comparisonStem,
    compact: true,
    ...(largest === undefined ? {} : { largest }),
    ...usageArguments(),
    mounts: true,
  })

export interface PageQuery {
  sortBy: 'name' | 'size' | 'change'
  descending: boolean
  offset: number
  limit: number
  /** Stem of the snapshot compared with; empty for none. */
  snapshot: string
  /** A record's name whose place in the order is answered. */
  find?: string
  /** With a snapshot: only the records "Changed only" keeps, counted and placed among themselves. */
  changedOnly?: boolean
}

/** One page of a directory's children, sorted by the backend; for folders too large to send whole. */
export const listPage = (pathList: string[], query: PageQuery) =>
  invokeCommand<ListingPage>('list_page', {
    pathList,
    sortBy: query.sortBy,
    descending: query.descending,
    offset: query.offset,
    limit: query.limit,
    ...(query.snapshot ? { snapshot: query.snapshot } : {}),
    ...(query.find === undefined ? {} : { find: query.find }),
    ...(query.changedOnly ? { changedOnly: true } : {}),
    ...usageArguments(),
    mounts: true,
  })

/** The root of the tree on screen in the size wanted now, with its mount: a switch of size asks it instead of a scan. */
export const treeRoot = () => invokeCommand<DirView>('get_tree_root', { ...usageArguments(), mounts: true })

/** Date text and size of the entry in every snapshot, oldest first. */
export const entryHistory = (rootPath: string, absolutePath: string) =>
  invokeCommand<[string, number][]>('get_path_historical_data', { rootPath, absolutePath })

export const listSnapshots = () => invokeCommand<SnapshotFileInfo[]>('get_local_snapshot_files')

/** Every snapshot with its stem and root, newest first. */
export const listSnapshotRecords = () => invokeCommand<SnapshotRecord[]>('list_snapshots')

export const deleteSnapshot = (stem: string) => invokeCommand<null>('delete_snapshot_file', { selectedRowFileName: stem })

export const snapshotFolderPath = () => invokeCommand<string>('get_snapshot_storage_path')

export interface UnreadableFolders {
  count: number
  /** The first few full paths. */
  paths: string[]
}

/** Folders of the current tree that could not be listed during its scan. */
export const unreadableFolders = () => invokeCommand<UnreadableFolders>('get_unreadable_folders', {})

/** The native choose-a-folder dialog: the chosen path, or nothing when cancelled. */
export const pickFolder = () => invokeCommand<string | null>('plugin:dialog|open', { directory: true, multiple: false })

/** Opens the system file manager at the entry's folder with the entry selected. */
export const revealInFileManager = (path: string) => invokeCommand<null>('plugin:opener|reveal_item_in_dir', { path })

export const pathSeparator = () => invokeCommand<string>('plugin:path|sep')

/** The entries that explain how the current tree differs from the snapshot, largest change first. */
export const whereSpaceWent = (stem: string, limit: number) =>
  invokeCommand<WhereSpaceWent>('where_space_went', { snapshot: stem, limit })

/**
 * Entries anywhere below the folder at `pathList` whose name matches `pattern` (a glob with
 * `*`, `?` or `[`, else a piece of the name), largest first, at most `limit` of them.
 */
export const findEntries = (pathList: string[], pattern: string, limit?: number, caseSensitive?: boolean) =>
  invokeCommand<NameSearch>('find_entries', {
    pathList,
    pattern,
    ...(caseSensitive === undefined ? {} : { caseSensitive }),
    ...(limit === undefined ? {} : { limit }),
    ...usageArguments(),
  })

/** The largest files anywhere below the folder at `pathList`, largest first; with `type`, only files of that type. */
export const largestFiles = (pathList: string[], limit: number, type?: string) =>
  invokeCommand<LargestFile[]>('largest_files', { pathList, limit, ...(type === undefined ? {} : { type }), ...usageArguments() })

/** Files and folders at any depth below the folder at `pathList`, and below each of its subfolders. */
export const itemsBelow = (pathList: string[]) => invokeCommand<ItemsBelowAnswer>('get_items_below', { pathList })

/** Size, count and share of every file type below the folder at `pathList`, largest first. */
export const fileTypes = (pathList: string[]) =>
  invokeCommand<FileTypeTotal[]>('get_file_types', { pathList, ...usageArguments() })

/** Installs the tree saved in a snapshot as the current tree; answers its root. */
export const openSnapshot = (stem: string) =>
  invokeCommand<DirView>('open_snapshot', { snapshot: stem, ...usageArguments() })

/** Compares the tree on screen with a snapshot of its root without walking the disk again; answers the root with its change. */
export const compareCurrentTree = (stem: string) =>
  invokeCommand<DirView>('compare_current_tree', { snapshot: stem, ...usageArguments() })

/**
 * Starts reading a snapshot's rows for a comparison about to be chosen; answers at once. A read of
 * another snapshot still running is stopped.
 */
export const prepareComparison = (stem: string) => invokeCommand<null>('prepare_comparison', { snapshot: stem })

/** How fast the path grows across its snapshots and, for a disk's mount point, when the disk fills. */
export const forecastPath = (absolutePath: string) => invokeCommand<PathForecast>('forecast_path', { absolutePath })

/** The text a scan of the typed folder uses as its root: "~", ".", "..", relative and trailing separators resolved. */
export const resolvePath = (path: string) => invokeCommand<string>('resolve_path', { path })

/** The entry's size in every snapshot that holds it, with save times and stems, oldest first. */
export const pathHistoryPoints = (absolutePath: string) =>
  invokeCommand<HistoryTimePoint[]>('get_path_history_points', { absolutePath })

/** Whether this door lets the page move files to the trash and delete them. */
export const changesAllowed = () => invokeCommand<boolean>('changes_allowed', {})

/** Opens a file of the tree on screen with the desktop's default application for its type. */
export const openEntry = (path: string) => invokeCommand<null>('open_entry', { path })

/** Moves entries of the tree on screen to the desktop's trash; the tree drops them at once. */
export const moveToTrash = (paths: string[]) => invokeCommand<RemovalReport>('move_to_trash', { paths })

/** Deletes entries of the tree on screen for good; links are removed, never followed. */
export const deletePermanently = (paths: string[]) => invokeCommand<RemovalReport>('delete_permanently', { paths })

/** Puts entries moved to the trash back where they were, never over what stands there now. */
export const restoreFromTrash = (paths: string[]) => invokeCommand<RemovalReport>('restore_from_trash', { paths })

/**
 * The treemap of a folder laid out by the backend to every file of visible size, `width` by
 * `height` pixels, compared with the snapshot `comparisonStem` when it is not empty, with the
 * tiles of the file type `highlightType` flagged when it is not empty.
 */
export const treemapLayout = (pathList: string[], width: number, height: number, comparisonStem: string, highlightType = '', lean = false) =>
  invokeCommand<TreemapAnswer>(
    'treemap_layout',
    {
      pathList,
      width,
      height,
      ...(comparisonStem ? { snapshot: comparisonStem } : {}),
      ...(highlightType ? { highlightType } : {}),
      ...(lean ? { lean } : {}),
    },
    lean ? readTreemapOutcome : undefined,
  )

/** The names and sizes of every tile of the map treemapLayout answers for the same arguments. */
export const treemapNames = (pathList: string[], width: number, height: number, comparisonStem: string, highlightType = '') =>
  invokeCommand<TreemapNames>('treemap_names', {
    pathList,
    width,
    height,
    ...(comparisonStem ? { snapshot: comparisonStem } : {}),
    ...(highlightType ? { highlightType } : {}),
  })

/** Whether the program was started with a fleet store (--fleet URL), and which; never a password. */
export const fleetStore = () => invokeCommand<FleetStoreInfo>('fleet_store', {})

/** Every host of the fleet store with its roots. */
export const fleetHosts = () => invokeCommand<FleetHost[]>('fleet_hosts', {})

/** A folder's size over the stored snapshots of a host (its name or machine id). */
export const fleetHistory = (host: string, path: string) => invokeCommand<FleetHistory>('fleet_history', { host, path })

export interface FleetTreeRequest {
  host: string
  root: string
  stem: string
  /** The folder to list; absent: the root. */
  path?: string
  /** Another stem of the root to compare with. */
  compareTo?: string
}

/** A folder's subfolders in a stored snapshot, with their changes when compared. */
export const fleetTree = (request: FleetTreeRequest) => invokeCommand<FleetTree>('fleet_tree', { ...request })
