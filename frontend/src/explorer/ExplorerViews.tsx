// The views beside the entry tree (details, treemap, changes, largest files): tabs in a
// narrow window, side by side in a wide one.

import { useCallback, useEffect, useRef, useState, type MouseEvent, type ReactNode } from 'react'
import { EntryActionMenu } from './EntryActionMenu'
import { actionTarget } from './EntryTable'
import { FileActionsStore, type ActionTarget } from '../stores/file-actions-store'
import { ChangesPanel } from './ChangesPanel'
import { ChangesStore } from '../stores/changes-store'
import { Card } from '../components/ui/card'
import { Tabs, TabsContent, TabsList, TabsTrigger } from '../components/ui/tabs'
import { LargestFilesPanel } from './LargestFilesPanel'
import { LargestFilesStore } from '../stores/largest-files-store'
import { FileTypesPanel } from './FileTypesPanel'
import { FileTypesStore } from '../stores/file-types-store'
import { TreemapView } from '../treemap/TreemapView'
import { requestTreemapEarly } from '../treemap/use-treemap-layout'
import type { ExplorerEntry } from '../model/entry'
import { ErrorStore } from '../stores/error-store'
import { ExplorerStore, watchChildrenLoads } from '../stores/explorer-store'
import { splitRelativePath } from '../model/path'
import { folderOf } from '../model/find-entry'
import { RevealStore } from '../stores/reveal-store'

export type ViewTab = 'details' | 'treemap' | 'changes' | 'largest' | 'types'

const reportError = (error: unknown) => ErrorStore.getState().appendError(error)
const clearHighlight = () => void FileTypesStore.getState().pick(null)

/**
 * The folder the treemap and the largest files are about: the one last clicked in the table (a
 * file's folder). Selections made from the treemap itself do not move it, so a click on a tile
 * does not pull the map out from under the pointer.
 */
function useFocusFolder(fromMap: React.RefObject<string | null>) {
  const root = ExplorerStore((state) => state.root)
  const current = ExplorerStore((state) => state.selectedEntry)
  const [focus, setFocus] = useState<ExplorerEntry>(() => folderOf(root, current))
  useEffect(() => {
    if (fromMap.current === current.path) {
      fromMap.current = null
      return
    }
    setFocus(folderOf(ExplorerStore.getState().root, current))
  }, [current, fromMap])
  // A new scan replaces the whole tree, and so does a comparison attached or dropped: the focus
  // moves to the same folder in the new tree.
  const comparedWith = ExplorerStore((state) => (state.treeComparison.compared ? state.treeComparison.stem : ''))
  useEffect(() => {
    const explorer = ExplorerStore.getState()
    setFocus(folderOf(explorer.root, explorer.selectedEntry))
  }, [root.id, comparedWith])
  return focus
}

interface ExplorerViewsProps {
  /** The details and history cards, as a first tab, where there is no room to show them beside. */
  details?: ReactNode
}

/**
 * The tab on screen. A comparison shows its changes first. Without the comparison (its snapshot
 * deleted meanwhile) the Changes tab is gone, and the first tab takes its place.
 */
function shownTab(tab: ViewTab | null, comparing: boolean, withDetails: boolean): ViewTab {
  const first = withDetails ? 'details' : 'treemap'
  if (tab === null) return comparing ? 'changes' : first
  if ((tab === 'changes' && !comparing) || (tab === 'details' && !withDetails)) return first
  return tab
}

/** Treemap, changes and largest files of the folder in focus, as tabs. */
export function ExplorerViews({ details }: ExplorerViewsProps) {
  const root = ExplorerStore((state) => state.root)
  const selectedPath = ExplorerStore((state) => state.selectedEntry.path)
  const comparing = ExplorerStore((state) => state.treeComparison.compared)
  const mapSelection = useRef<string | null>(null)
  const focus = useFocusFolder(mapSelection)
  // Null until the user picks a tab.
  const [tab, setTab] = useState<ViewTab | null>(null)
  const shown = shownTab(tab, comparing, details !== undefined)
  const comparedWith = ExplorerStore((state) => (state.treeComparison.compared ? state.treeComparison.stem : ''))
  // A trash or a delete changes the tree in place: the treemap is laid out again.
  const treeVersion = FileActionsStore((state) => state.treeVersion)
  // A type picked in the File types view stands out on the map.
  const highlightType = FileTypesStore((state) => state.picked) ?? ''
  // A click on a folder's row makes it the map's folder and lists it for the table: the map is
  // asked for first, so it is drawn before the backend even starts on the table's listing.
  useEffect(() => {
    if (shown !== 'treemap') return undefined
    return watchChildrenLoads((folder, pathList) => {
      if (folder === ExplorerStore.getState().selectedEntry) requestTreemapEarly(pathList, comparedWith, treeVersion, highlightType)
    })
  }, [shown, comparedWith, treeVersion, highlightType])
  const mapContextEntry = useRef<ExplorerEntry | undefined>(undefined)

  const selectFromMap = useCallback((entry: ExplorerEntry) => {
    mapSelection.current = entry.path
    RevealStore.getState().reveal(entry.path)
  }, [])

  // Beside the details the views share one card; in their place each gets a card of its own.
  const framed = (content: ReactNode) => (details ? <Card className="h-full gap-0 overflow-hidden p-2">{content}</Card> : content)

  // A click on an item of a list selects its entry; where the details are a tab, they are shown.
  const showEntry = (path: string) => {
    RevealStore.getState().reveal(path)
    if (details) setTab('details')
  }

  return (
    <Tabs value={shown} onValueChange={(value) => setTab(value as ViewTab)} className="h-full min-h-0">
      <TabsList className="w-full shrink-0">
        {details && <TabsTrigger value="details">Details</TabsTrigger>}
        <TabsTrigger value="treemap">Treemap</TabsTrigger>
        {comparing && <TabsTrigger value="changes">Changes</TabsTrigger>}
        <TabsTrigger value="largest">Largest files</TabsTrigger>
        <TabsTrigger value="types">File types</TabsTrigger>
      </TabsList>
      {details && (
        <TabsContent value="details" className="flex min-h-0 flex-col gap-1">
          {details}
        </TabsContent>
      )}
      <TabsContent value="treemap" className="min-h-0">
        {framed(
          <EntryActionMenu targetsAt={() => (mapContextEntry.current ? actionTarget(mapContextEntry.current) : [])}>
          <div className="flex h-full min-h-0 flex-col">
          <TreemapView
            scanRoot={root}
            focus={focus}
            mode={root.diff || comparing ? 'change' : 'kind'}
            comparisonStem={comparedWith}
            treeVersion={treeVersion}
            onError={reportError}
            selectedPath={selectedPath}
            onSelect={selectFromMap}
            onContextEntry={(entry) => (mapContextEntry.current = entry)}
            highlightType={highlightType}
            onClearHighlight={clearHighlight}
          />
          </div>
          </EntryActionMenu>,
        )}
      </TabsContent>
      {comparing && (
        <TabsContent value="changes" className="min-h-0">
          {framed(
            <EntryActionMenu targetsAt={listedTargets}>
              <div className="h-full min-h-0">
                <ChangesTab selectedPath={selectedPath} onItemClick={showEntry} />
              </div>
            </EntryActionMenu>,
          )}
        </TabsContent>
      )}
      <TabsContent value="largest" className="min-h-0">
        {framed(
          <EntryActionMenu targetsAt={listedTargets}>
            <div className="h-full min-h-0">
              <LargestTab folder={focus} selectedPath={selectedPath} onFileClick={showEntry} />
            </div>
          </EntryActionMenu>,
        )}
      </TabsContent>
      <TabsContent value="types" className="min-h-0">
        {framed(
          <EntryActionMenu targetsAt={listedTargets}>
            <div className="h-full min-h-0">
              <TypesTab folder={focus} selectedPath={selectedPath} onFileClick={showEntry} />
            </div>
          </EntryActionMenu>,
        )}
      </TabsContent>
    </Tabs>
  )
}

/** The entry of a Changes or Largest files item under a right click, from its data attributes. */
function listedTargets(event: MouseEvent): ActionTarget[] {
  const item = (event.target as Element).closest<HTMLElement>('[data-action-path]')
  if (!item) return []
  const { actionPath, actionSize, actionDir } = item.dataset
  return [{ path: actionPath ?? '', size: Number(actionSize ?? 0), directory: actionDir === 'true' }]
}

function ChangesTab({ selectedPath, onItemClick }: { selectedPath: string; onItemClick: (path: string) => void }) {
  const { changes, failed, failure, sinceDay } = ChangesStore()
  return (
    <ChangesPanel
      changes={changes}
      failed={failed}
      failure={failure}
      sinceDay={sinceDay}
      selectedPath={selectedPath}
      onItemClick={(item) => onItemClick(item.path)}
    />
  )
}

interface LargestTabProps {
  folder: ExplorerEntry
  selectedPath: string
  onFileClick: (path: string) => void
}

function LargestTab({ folder, selectedPath, onFileClick }: LargestTabProps) {
  const { files, failed, folderPath, load } = LargestFilesStore()
  // A folder deleted since the snapshot is not in the scanned tree: there is nothing to ask for.
  const deleted = folder.diff?.deleted_flag === true
  useEffect(() => {
    if (deleted) return
    const root = ExplorerStore.getState().root
    void load(folder.path, splitRelativePath(root.path, folder.path))
  }, [folder, deleted, load])
  if (deleted) return <LargestFilesPanel folderPath={folder.path} deleted files={[]} failed={false} onFileClick={() => {}} />
  return (
    <LargestFilesPanel
      folderPath={folderPath || folder.path}
      files={files}
      failed={failed}
      selectedPath={selectedPath}
      onFileClick={(file) => onFileClick(file.path)}
    />
  )
}

function TypesTab({ folder, selectedPath, onFileClick }: LargestTabProps) {
  const { types, failed, folderPath, picked, files, load, pick } = FileTypesStore()
  const deleted = folder.diff?.deleted_flag === true
  useEffect(() => {
    if (deleted) return
    const root = ExplorerStore.getState().root
    void load(folder.path, splitRelativePath(root.path, folder.path))
  }, [folder, deleted, load])
  return (
    <FileTypesPanel
      folderPath={folderPath || folder.path}
      types={deleted ? [] : types}
      failed={!deleted && failed}
      picked={picked}
      files={files}
      selectedPath={selectedPath}
      onPick={(type) => void pick(type)}
      onFileClick={(file) => onFileClick(file.path)}
    />
  )
}
