// The Largest files panel: the largest files below the selected folder.

import { File } from 'lucide-react'
import { cn } from '../components/ui/class-names'
import type { LargestFile } from '../bridge/wire'
import { formatSize } from '../model/format'
import { visibleName } from '../model/visible-name'

interface LargestFilesPanelProps {
  /** The folder searched: shown in the heading. */
  folderPath: string
  /** Absent while the answer is on its way. */
  files?: LargestFile[]
  failed: boolean
  /** The folder was deleted since the compared snapshot: it holds no files now. */
  deleted?: boolean
  selectedPath?: string
  onFileClick: (file: LargestFile) => void
}

/** The largest files anywhere below a folder, largest first. */
export function LargestFilesPanel({ folderPath, files, failed, deleted = false, selectedPath, onFileClick }: LargestFilesPanelProps) {
  return (
    <section aria-label="Largest files" className="flex h-full min-h-0 flex-col gap-2">
      <h2 className="text-sm font-semibold">Largest files</h2>
      <p className="truncate font-mono text-[11px] text-muted-foreground" title={folderPath}>
        below {folderPath}
      </p>
      {failed ? (
        <p className="text-xs text-muted-foreground">The largest files could not be listed; see the notifications.</p>
      ) : !files ? (
        <p role="status" className="text-xs text-muted-foreground">
          Looking for the largest files…
        </p>
      ) : deleted ? (
        <p className="text-xs text-muted-foreground">This folder was deleted since the snapshot: it holds no files now.</p>
      ) : files.length === 0 ? (
        <p className="text-xs text-muted-foreground">No files below this folder.</p>
      ) : (
        <ol className="min-h-0 flex-1 overflow-y-auto">
          {files.map((file, index) => (
            <li key={`${index}:${file.path}`}>
              <button
                type="button"
                aria-current={file.path === selectedPath || undefined}
                className={cn(
                  'grid w-full grid-cols-[2rem_1fr_auto] items-center gap-x-2 border-b border-row-line px-1 py-1 text-left text-xs hover:bg-row-hover',
                  file.path === selectedPath && 'bg-row-selected',
                )}
                onClick={() => onFileClick(file)}
                data-action-path={file.path}
                data-action-size={file.size}
              >
                <span className="text-right font-mono tabular-nums text-muted-foreground">{index + 1}</span>
                <span className="flex min-w-0 items-center gap-1 font-mono">
                  <File aria-hidden className="size-3.5 shrink-0 text-icon-file" />
                  <span className="truncate text-entry-name">{visibleName(file.name)}</span>
                </span>
                <span className="text-right font-mono font-semibold tabular-nums text-size-text">{formatSize(file.size)}</span>
                <span className="col-start-2 col-end-4 truncate font-mono text-[11px] text-muted-foreground [direction:rtl]" title={file.path}>
                  {/* Cut at the left, so the end of the path stays readable. */}
                  <bdi>{file.path}</bdi>
                </span>
              </button>
            </li>
          ))}
        </ol>
      )}
    </section>
  )
}
