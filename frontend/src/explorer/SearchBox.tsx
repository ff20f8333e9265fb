// The explorer's search box: names matching a pattern below the folder on screen, in a list that
// drops over the table so the table keeps its place.

import { File, Folder, Search } from 'lucide-react'
import { useEffect, useRef, useState, type KeyboardEvent } from 'react'
import { findEntries } from '../bridge/commands'
import { isCommandError } from '../bridge/command-error'
import type { NameMatch, NameSearch } from '../bridge/wire'
import { cn } from '../components/ui/class-names'
import { folderOf } from '../model/find-entry'
import { formatSize } from '../model/format'
import { splitRelativePath } from '../model/path'
import { visibleName } from '../model/visible-name'
import { ExplorerStore } from '../stores/explorer-store'
import { RevealStore } from '../stores/reveal-store'

/** Typing pauses this long before the search runs; Enter runs it at once. */
export const SEARCH_DEBOUNCE_MS = 300

const RESULT_LIMIT = 200

type SearchState =
  | { kind: 'idle' }
  | { kind: 'busy'; folderPath: string }
  | { kind: 'done'; folderPath: string; answer: NameSearch }
  | { kind: 'failed'; folderPath: string; message: string }

function failureText(failure: unknown): string {
  if (isCommandError(failure)) return failure.user_error_string_desc
  if (failure instanceof Error) return failure.message
  return String(failure)
}

/** The folder a search looks below: the one on screen, or the root for one deleted since the snapshot. */
function searchFolder() {
  const { root, selectedEntry } = ExplorerStore.getState()
  const folder = folderOf(root, selectedEntry)
  return folder.diff?.deleted_flag ? root : folder
}

export function SearchBox() {
  const [text, setText] = useState('')
  const [state, setState] = useState<SearchState>({ kind: 'idle' })
  const [open, setOpen] = useState(false)
  // Only the search asked for last may fill the list.
  const latest = useRef(0)
  const box = useRef<HTMLDivElement>(null)
  const rootId = ExplorerStore((s) => s.root.id)

  const run = (pattern: string) => {
    const seq = ++latest.current
    if (pattern.trim() === '') {
      setState({ kind: 'idle' })
      return
    }
    const root = ExplorerStore.getState().root
    const folder = searchFolder()
    setState({ kind: 'busy', folderPath: folder.path })
    setOpen(true)
    findEntries(splitRelativePath(root.path, folder.path), pattern, RESULT_LIMIT).then(
      (answer) => seq === latest.current && setState({ kind: 'done', folderPath: folder.path, answer }),
      (failure) => seq === latest.current && setState({ kind: 'failed', folderPath: folder.path, message: failureText(failure) }),
    )
  }

  // A short pause in typing runs the search; Enter runs it at once instead.
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined)
  const stopTimer = () => clearTimeout(timer.current)
  useEffect(() => stopTimer, [])
  const typed = (pattern: string) => {
    setText(pattern)
    setOpen(true)
    stopTimer()
    if (pattern.trim() === '') run(pattern)
    else timer.current = setTimeout(() => run(pattern), SEARCH_DEBOUNCE_MS)
  }

  // A new scan answers for another tree: the old matches are gone.
  useEffect(() => {
    stopTimer()
    latest.current++
    setState({ kind: 'idle' })
    setOpen(false)
  }, [rootId])

  // A click elsewhere closes the list.
  useEffect(() => {
    if (!open) return
    const close = (event: PointerEvent) => {
      if (!box.current?.contains(event.target as Node)) setOpen(false)
    }
    document.addEventListener('pointerdown', close)
    return () => document.removeEventListener('pointerdown', close)
  }, [open])

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') {
      event.preventDefault()
      stopTimer()
      run(text)
    } else if (event.key === 'Escape' && open) {
      // The first Escape closes the list, keeping the pattern.
      event.preventDefault()
      setOpen(false)
    }
  }

  const pick = (match: NameMatch) => {
    setOpen(false)
    RevealStore.getState().reveal(match.path)
  }

  const shown = open && state.kind !== 'idle'
  return (
    <div ref={box} className="relative ml-auto w-64 max-w-[50%]">
      <Search aria-hidden className="pointer-events-none absolute left-2 top-1/2 size-3.5 -translate-y-1/2 text-muted-foreground" />
      <input
        type="search"
        aria-label="Search names"
        placeholder="Find names: *.iso, node_modules"
        aria-expanded={shown}
        aria-controls="search-results"
        value={text}
        onChange={(event) => typed(event.target.value)}
        onFocus={() => setOpen(true)}
        onKeyDown={onKeyDown}
        className="h-7 w-full min-w-0 rounded-md border border-input bg-transparent pl-7 pr-2 text-xs outline-none placeholder:text-muted-foreground focus-visible:border-ring focus-visible:ring-[3px] focus-visible:ring-ring/50 dark:bg-input/30"
      />
      {shown && (
        <div
          id="search-results"
          role="region"
          aria-label="Search results"
          className="absolute right-0 top-full z-30 mt-1 flex max-h-[60vh] w-[min(34rem,90vw)] flex-col rounded-md border bg-popover p-2 text-popover-foreground shadow-lg"
        >
          <SearchResults state={state} onPick={pick} />
        </div>
      )}
    </div>
  )
}

function SearchResults({ state, onPick }: { state: SearchState; onPick: (match: NameMatch) => void }) {
  if (state.kind === 'idle') return null
  const below = (
    <p className="truncate font-mono text-[11px] text-muted-foreground" title={state.folderPath}>
      below {state.folderPath}
    </p>
  )
  if (state.kind === 'busy')
    return (
      <>
        {below}
        <p role="status" className="text-xs text-muted-foreground">
          Searching…
        </p>
      </>
    )
  if (state.kind === 'failed')
    return (
      <>
        {below}
        <p role="alert" className="text-xs text-destructive">
          The search failed: {state.message}
        </p>
      </>
    )
  const { entries, matched, capped } = state.answer
  if (entries.length === 0)
    return (
      <>
        {below}
        <p role="status" className="text-xs text-muted-foreground">
          No matches
        </p>
      </>
    )
  return (
    <>
      <p role="status" className="text-xs font-semibold">
        {capped ? `${entries.length.toLocaleString()} of ${matched.toLocaleString()} matches` : `${matched.toLocaleString()} ${matched === 1 ? 'match' : 'matches'}`}
      </p>
      {below}
      <ol className="mt-1 min-h-0 flex-1 overflow-y-auto">
        {entries.map((match, index) => {
          const Icon = match.is_dir ? Folder : File
          return (
            <li key={`${index}:${match.path}`}>
              <button
                type="button"
                className="grid w-full grid-cols-[1fr_auto] items-center gap-x-2 border-b border-row-line px-1 py-1 text-left text-xs hover:bg-row-hover focus-visible:bg-row-hover focus-visible:outline-none"
                onClick={() => onPick(match)}
                title={match.path}
              >
                <span className="flex min-w-0 items-center gap-1 font-mono">
                  <Icon aria-hidden className={cn('size-3.5 shrink-0', match.is_dir ? 'text-icon-folder' : 'text-icon-file')} />
                  <span className="truncate text-entry-name">{visibleName(match.name)}</span>
                </span>
                <span className="text-right font-mono font-semibold tabular-nums text-size-text">{formatSize(match.size)}</span>
                <span className="col-span-2 truncate font-mono text-[11px] text-muted-foreground [direction:rtl]">
                  {/* Cut at the left, so the end of the path stays readable. */}
                  <bdi>{match.path}</bdi>
                </span>
              </button>
            </li>
          )
        })}
      </ol>
    </>
  )
}
