// Canned directory listings and size histories for the explorer, with or without comparison.

const at = (secs: number) => ({ secs_since_epoch: secs, nanos_since_epoch: 0 })
const GB = 1024 ** 3
const MB = 1024 ** 2

interface Child {
  name: string
  size: number
  /** Previous size; absent: new. */
  before?: number
  deleted?: boolean
  dirs?: number
  files?: number
}

const listings: Record<string, { subdirs: Child[]; files: Child[] }> = {
  '': {
    subdirs: [
      { name: 'var', size: 21 * GB, before: 18.5 * GB, dirs: 14, files: 3 },
      { name: 'home', size: 12.4 * GB, before: 13.1 * GB, dirs: 3, files: 0 },
      { name: 'usr', size: 8.2 * GB, before: 8.2 * GB, dirs: 9, files: 0 },
      { name: 'opt', size: 3.3 * GB, dirs: 2, files: 1 },
      { name: '[deleted folder]', size: 1.7 * GB, deleted: true, dirs: 4, files: 12 },
      { name: 'etc', size: 14 * MB, before: 13.5 * MB, dirs: 120, files: 210 },
    ],
    files: [
      { name: 'swapfile', size: 2 * GB, before: 2 * GB },
      { name: 'vmlinuz', size: 11.6 * MB, before: 11.2 * MB },
      { name: 'notes-with-a-rather-long-name-that-does-not-fit-the-column.txt', size: 4096 },
      { name: '[deleted file]', size: 350 * MB, deleted: true },
    ],
  },
  var: {
    subdirs: [
      { name: 'lib', size: 15 * GB, before: 12 * GB, dirs: 40, files: 2 },
      { name: 'log', size: 5.5 * GB, before: 6 * GB, dirs: 8, files: 30 },
      { name: 'cache', size: 0.5 * GB, before: 0.5 * GB, dirs: 5, files: 0 },
    ],
    files: [],
  },
  log: {
    subdirs: [],
    files: Array.from({ length: 30 }, (_, index) => ({
      name: `syslog.${index}`,
      size: Math.round(5.5 * GB * 0.5 ** (index + 1)),
      before: Math.round(6 * GB * 0.5 ** (index + 1)),
    })),
  },
}

const ids = new Map<string, string>()
const idOf = (path: string) => {
  if (!ids.has(path)) ids.set(path, String(1000000000000000000n + BigInt(ids.size)))
  return ids.get(path)!
}

function view(parent: string, child: Child, directory: boolean, compare: boolean) {
  const path = `${parent}/${child.name}`
  const counts = directory ? { num_files: child.files ?? 0, num_subdir: child.dirs ?? 0 } : {}
  const flags = directory
    ? { new_dir_flag: !child.deleted && child.before === undefined, deleted_dir_flag: child.deleted ?? false }
    : { new_file_flag: !child.deleted && child.before === undefined, deleted_file_flag: child.deleted ?? false }
  const previousCounts = directory
    ? {
        prev_num_files: child.before === undefined ? 0 : Math.max(0, (child.files ?? 0) - 1),
        prev_num_subdir: child.before === undefined ? 0 : (child.dirs ?? 0) + 2,
      }
    : {}
  const diff = compare ? { diff: { ...flags, previous_size: child.before ?? 0, ...previousCounts } } : {}
  const times = child.deleted ? { created: at(0), modified: at(0) } : { created: at(1700000000), modified: at(1736000000) }
  return { meta: { size: child.size, ...counts, ...diff, ...times }, name: child.name, id: idOf(path) }
}

export function directoryListing(args: { pathList?: string[]; snapshotFlag?: boolean }) {
  const words = args.pathList ?? []
  const listing = listings[words.at(-1) ?? ''] ?? { subdirs: [], files: [] }
  // Without comparison there are no deleted placeholders.
  const keep = (child: Child) => args.snapshotFlag || !child.deleted
  const parent = `/srv/${words.join('/')}`
  return {
    subdirviews: listing.subdirs.filter(keep).map((child) => view(parent, child, true, !!args.snapshotFlag)),
    files: listing.files.filter(keep).map((child) => view(parent, child, false, !!args.snapshotFlag)),
  }
}

export function sizeHistory(args: { absolutePath?: string }) {
  if (args.absolutePath?.includes('[deleted')) return []
  return [
    ['2024-11-02', 14 * GB],
    ['2024-12-15', 16.5 * GB],
    ['2024-12-15', 17 * GB],
    ['2025-01-05', 18.5 * GB],
    ['2025-03-20', 21 * GB],
  ]
}
