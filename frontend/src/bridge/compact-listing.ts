import type { DirListing, DirView, FileView } from './wire'

// query_new_dir_object with `compact: true` answers every record as an array of its values
// (docs/bridge.md, "Compact listings"): a browser parses that several times faster than the
// same records as objects. The page turns the rows back into the records it knows.

type Time = [number, number]

/** Rows as asked for; records of the object form (a backend or fake that ignores `compact`) pass through. */
export interface CompactListing {
  subdirviews: (unknown[] | DirView)[]
  files: (unknown[] | FileView)[]
}

const time = ([secs, nanos]: Time) => ({ secs_since_epoch: secs, nanos_since_epoch: nanos })

function dirView(row: unknown[]): DirView {
  const [name, id, size, numFiles, numSubdir, cs, cn, ms, mn] = row as [string, string, ...number[]]
  const view: DirView = {
    meta: {
      size,
      num_files: numFiles,
      num_subdir: numSubdir,
      created: time([cs, cn]),
      modified: time([ms, mn]),
    },
    name,
    id,
  }
  if (row.length > 9) {
    const [isNew, deleted, previous, prevFiles, prevSubdir] = row.slice(9) as [boolean, boolean, number, number, number]
    view.meta.diff = {
      new_dir_flag: isNew,
      deleted_dir_flag: deleted,
      previous_size: previous,
      prev_num_files: prevFiles,
      prev_num_subdir: prevSubdir,
    }
  }
  return view
}

function fileView(row: unknown[]): FileView {
  const [name, id, size, cs, cn, ms, mn, links] = row as [string, string, ...number[]]
  const view: FileView = { meta: { size, created: time([cs, cn]), modified: time([ms, mn]) }, name, id }
  if (links > 1) view.meta.links = links
  if (row.length > 8) {
    const [isNew, deleted, previous] = row.slice(8) as [boolean, boolean, number]
    view.meta.diff = { new_file_flag: isNew, deleted_file_flag: deleted, previous_size: previous }
  }
  return view
}

export function expandListing(compact: CompactListing): DirListing {
  return {
    subdirviews: compact.subdirviews.map((r) => (Array.isArray(r) ? dirView(r) : r)),
    files: compact.files.map((r) => (Array.isArray(r) ? fileView(r) : r)),
  }
}
