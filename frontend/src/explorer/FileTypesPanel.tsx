// The File types view: size, count and share of each type below the folder in focus, in the
// treemap's colours; a picked type lists its largest files.

import { useState } from 'react'
import { File } from 'lucide-react'
import type { FileTypeTotal, LargestFile } from '../bridge/wire'
import { cn } from '../components/ui/class-names'
import { Table, TableBody, TableCell, TableHead, TableHeader, TableRow } from '../components/ui/table'
import { formatCount, formatSize } from '../model/format'
import { nextSort, sortedTypes, typeKind, type FileTypeColumn, type FileTypeSort } from '../model/file-type-rows'
import { visibleName } from '../model/visible-name'
import { css } from '../treemap/treemap-colours'
import { SortIndicator } from './SortIndicator'

interface FileTypesPanelProps {
  folderPath: string
  /** Absent while the answer is on its way. */
  types?: FileTypeTotal[]
  failed: boolean
  picked: string | null
  /** The picked type's largest files; absent while they are on their way. */
  files?: LargestFile[]
  selectedPath?: string
  onPick: (type: string | null) => void
  onFileClick: (file: LargestFile) => void
}

const columns: { column: FileTypeColumn; title: string; right: boolean }[] = [
  { column: 'type', title: 'Type', right: false },
  { column: 'size', title: 'Size', right: true },
  { column: 'count', title: 'Files', right: true },
  { column: 'share', title: 'Share', right: true },
]

export function FileTypesPanel({ folderPath, types, failed, picked, files, selectedPath, onPick, onFileClick }: FileTypesPanelProps) {
  const [sort, setSort] = useState<FileTypeSort>({ column: 'size', descending: true })
  return (
    <section aria-label="File types" className="flex h-full min-h-0 flex-col gap-2">
      <h2 className="text-sm font-semibold">File types</h2>
      <p className="truncate font-mono text-[11px] text-muted-foreground" title={folderPath}>
        below {folderPath}
      </p>
      {failed ? (
        <p className="text-xs text-muted-foreground">The file types could not be counted; see the notifications.</p>
      ) : !types ? (
        <p role="status" className="text-xs text-muted-foreground">
          Counting the file types…
        </p>
      ) : types.length === 0 ? (
        <p className="text-xs text-muted-foreground">No files below this folder.</p>
      ) : (
        <div className="min-h-0 flex-1 overflow-y-auto">
          <Table className="text-xs">
            <TableHeader className="sticky top-0 bg-card">
              <TableRow>
                {columns.map(({ column, title, right }) => (
                  <TableHead
                    key={column}
                    className={cn('h-8', right && 'text-right')}
                    aria-sort={sort.column === column ? (sort.descending ? 'descending' : 'ascending') : undefined}
                  >
                    <button
                      type="button"
                      className={cn('inline-flex items-center', right && 'flex-row-reverse')}
                      onClick={() => setSort(nextSort(sort, column))}
                    >
                      {title}
                      {sort.column === column && <SortIndicator direction={sort.descending ? 'desc' : 'asc'} />}
                    </button>
                  </TableHead>
                ))}
              </TableRow>
            </TableHeader>
            <TableBody>
              {sortedTypes(types, sort).map((t) => {
                const kind = typeKind(t.type)
                const isPicked = t.type === picked
                return (
                  <TableRow
                    key={t.type}
                    aria-selected={isPicked}
                    className={cn('cursor-pointer', isPicked && 'bg-row-selected')}
                    onClick={() => onPick(isPicked ? null : t.type)}
                  >
                    <TableCell className="py-1 font-mono">
                      <span className="flex items-center gap-2">
                        <span aria-hidden className="size-3 shrink-0 rounded-sm" style={{ background: css(kind.colour) }} title={kind.label} />
                        {t.type}
                      </span>
                    </TableCell>
                    <TableCell className="py-1 text-right font-mono font-semibold tabular-nums text-size-text">{formatSize(t.size)}</TableCell>
                    <TableCell className="py-1 text-right font-mono tabular-nums">{formatCount(t.count)}</TableCell>
                    <TableCell className="py-1 text-right font-mono tabular-nums">{(t.share * 100).toFixed(1)} %</TableCell>
                  </TableRow>
                )
              })}
            </TableBody>
          </Table>
        </div>
      )}
      {picked !== null && (
        <section aria-label={`Largest ${picked} files`} className="flex max-h-[45%] min-h-0 flex-col gap-1 border-t pt-2">
          <h3 className="text-xs font-semibold">Largest {picked} files</h3>
          <p className="text-[11px] text-muted-foreground">The treemap shows these files lit, the rest dimmed; a second click on the type clears it.</p>
          {!files ? (
            <p role="status" className="text-xs text-muted-foreground">
              Looking for them…
            </p>
          ) : (
            <ol className="min-h-0 flex-1 overflow-y-auto">
              {files.map((file, index) => (
                <li key={`${index}:${file.path}`}>
                  <button
                    type="button"
                    aria-current={file.path === selectedPath || undefined}
                    className={cn(
                      'grid w-full grid-cols-[1fr_auto] items-center gap-x-2 border-b border-row-line px-1 py-1 text-left text-xs hover:bg-row-hover',
                      file.path === selectedPath && 'bg-row-selected',
                    )}
                    title={file.path}
                    onClick={() => onFileClick(file)}
                    data-action-path={file.path}
                    data-action-size={file.size}
                  >
                    <span className="flex min-w-0 items-center gap-1 font-mono">
                      <File aria-hidden className="size-3.5 shrink-0 text-icon-file" />
                      <span className="truncate text-entry-name">{visibleName(file.name)}</span>
                    </span>
                    <span className="text-right font-mono font-semibold tabular-nums text-size-text">{formatSize(file.size)}</span>
                  </button>
                </li>
              ))}
            </ol>
          )}
        </section>
      )}
    </section>
  )
}
