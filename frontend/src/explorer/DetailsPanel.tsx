// The details panel: the selected entry's sizes, counts, dates and path.

import { File, Folder, FolderTree, HardDrive, type LucideIcon } from 'lucide-react'
import { Badge } from '../components/ui/badge'
import { countFigures, sizeFigures } from '../model/entry-figures'
import { DetailTile } from './DetailTile'
import { EntryDates } from './EntryDates'
import { ExplorerStore } from '../stores/explorer-store'
import { formatSize } from '../model/format'
import { visibleName } from '../model/visible-name'
import { PathBox } from './PathBox'
import { GrowthForecast } from './GrowthForecast'
import { useEffect } from 'react'
import { ItemsBelowStore } from '../stores/items-below-store'
import { splitRelativePath } from '../model/path'
import { formatCount } from '../model/format'
import type { ExplorerEntry } from '../model/entry'

/** "30,000 files in 1,200 folders below, at any depth" for a folder; the tiles count direct children only. */
function TotalCounts({ entry }: { entry: ExplorerEntry }) {
  const answer = ItemsBelowStore((state) => state.answers.get(entry.path))
  const counted = entry.directory && !entry.diff?.deleted_flag
  useEffect(() => {
    if (!counted) return
    const root = ExplorerStore.getState().root
    void ItemsBelowStore.getState().load(entry.path, splitRelativePath(root.path, entry.path))
  }, [entry.path, counted])
  if (!counted || !answer) return null
  const plural = (n: number, word: string) => `${formatCount(n)} ${word}${n === 1 ? '' : 's'}`
  return (
    <p data-testid="total-counts" className="text-center text-xs text-muted-foreground">
      In all: {plural(answer.files, 'file')} in {plural(answer.folders, 'folder')} below, at any depth
    </p>
  )
}

const orDash = (value: number | undefined, write: (value: number) => string) =>
  value === undefined ? '-' : write(value)

const sizeValue = 'text-xs font-bold'
const countValue = 'text-xs font-medium'
const countChangeValue = 'text-sm font-medium'

/** A count now, in the earlier snapshot, and the difference ('-' without an earlier figure). */
function CountTiles({ icon, labels, now, before }: { icon: LucideIcon; labels: [string, string, string]; now: number; before: number | undefined }) {
  return (
    <>
      <DetailTile lead icon={icon} label={labels[0]} value={String(now)} valueClassName={countValue} />
      <DetailTile icon={icon} label={labels[1]} value={orDash(before, String)} valueClassName={countValue} />
      <DetailTile icon={icon} label={labels[2]} value={orDash(before, (was) => String(now - was))} valueClassName={countChangeValue} />
    </>
  )
}

/** The entry clicked last: its kind, sizes and counts against the earlier snapshot, dates and path. */
export function DetailsPanel() {
  const entry = ExplorerStore((state) => state.selectedEntry)
  const sizes = sizeFigures(entry)
  const counts = countFigures(entry)

  return (
    <section aria-label="Details" className="flex shrink-0 grow flex-col gap-3 p-2 [@media(max-height:900px)]:gap-2 [@media(max-height:900px)]:p-1">
      <div className="flex flex-col items-center text-center">
        <h2 className="break-all text-base font-bold">{visibleName(entry.name)}</h2>
        <div className="mt-3 flex items-center gap-2 [@media(max-height:900px)]:mt-1.5">
          {entry.directory ? (
            <Folder aria-hidden className="size-4 text-muted-foreground" />
          ) : (
            <File aria-hidden className="size-4 text-muted-foreground" />
          )}
          <Badge variant="secondary">{entry.directory ? 'Directory' : 'File'}</Badge>
          {entry.diff?.deleted_flag && <Badge className="bg-row-deleted text-entry-deleted">Deleted</Badge>}
          {entry.diff?.new_flag && <Badge className="bg-row-new text-dot-new">New</Badge>}
        </div>
        {entry.links !== undefined && (
          <p className="mt-2 text-xs text-muted-foreground">
            {entry.links} hard links to this file; its size counts once in folder totals
          </p>
        )}
      </div>

      {/* Three columns where they fit, fewer (never clipped) in a narrow panel. */}
      <div className="grid grid-cols-[repeat(auto-fit,minmax(max(120px,calc((100%_-_16px)/3)),1fr))] gap-2">
        <DetailTile lead icon={HardDrive} label="Size" value={formatSize(sizes.size)} valueClassName={sizeValue} />
        <DetailTile icon={HardDrive} label="Previous Size" value={orDash(sizes.previous, formatSize)} valueClassName={sizeValue} />
        <DetailTile icon={HardDrive} label="Size Change" value={orDash(sizes.change, formatSize)} valueClassName={sizeValue} />
        <CountTiles icon={FolderTree} labels={['Subdirs', 'Prev Subdirs', 'Subdir Change']} now={counts.subdirs} before={counts.previousSubdirs} />
        <CountTiles icon={Folder} labels={['Files', 'Prev Files', 'Files Change']} now={counts.files} before={counts.previousFiles} />
      </div>

      <TotalCounts entry={entry} />
      <EntryDates created={entry.created} modified={entry.modified} />
      <PathBox path={entry.path} />
      <GrowthForecast />
    </section>
  )
}
