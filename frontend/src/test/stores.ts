// Store resets and readers for page tests.

import { ErrorStore } from '../stores/error-store'
import { FileActionsStore } from '../stores/file-actions-store'
import { ExplorerStore } from '../stores/explorer-store'
import { HistoryStore, resetHistoryCache } from '../stores/history-store'
import { SettingsStore } from '../stores/settings-store'
import { SnapshotListStore } from '../stores/snapshot-list-store'
import { SortStore } from '../stores/sort-store'
import { ChangesStore } from '../stores/changes-store'
import { LargestFilesStore } from '../stores/largest-files-store'
import { RevealStore } from '../stores/reveal-store'
import { ChangedOnlyStore } from '../stores/changed-only-store'
import { HomeFormStore } from '../stores/home-form-store'
import { ScanStore } from '../stores/scan-store'
import { UnreadableStore } from '../stores/unreadable-store'
import { TreeViewStore } from '../stores/tree-view-store'
import { ShownTreeStore } from '../stores/shown-tree-store'
import { SizeBasisStore } from '../stores/size-basis-store'
import { defaultRootEntry } from '../model/entry'

/** Puts every store back to its page-load state. */
export function resetStores() {
  ExplorerStore.setState({
    ...ExplorerStore.getInitialState(),
    root: defaultRootEntry(),
    selectedEntry: defaultRootEntry(),
  })
  SortStore.setState(SortStore.getInitialState())
  HistoryStore.setState(HistoryStore.getInitialState())
  SettingsStore.setState(SettingsStore.getInitialState())
  ErrorStore.setState(ErrorStore.getInitialState())
  SnapshotListStore.setState(SnapshotListStore.getInitialState())
  ChangesStore.setState(ChangesStore.getInitialState())
  LargestFilesStore.setState(LargestFilesStore.getInitialState())
  RevealStore.setState(RevealStore.getInitialState())
  ChangedOnlyStore.setState(ChangedOnlyStore.getInitialState())
  HomeFormStore.setState(HomeFormStore.getInitialState())
  ScanStore.setState(ScanStore.getInitialState())
  UnreadableStore.setState(UnreadableStore.getInitialState())
  TreeViewStore.setState(TreeViewStore.getInitialState())
  SizeBasisStore.setState(SizeBasisStore.getInitialState())
  ShownTreeStore.setState(ShownTreeStore.getInitialState())
  FileActionsStore.setState(FileActionsStore.getInitialState())
  resetHistoryCache()
}

/** The failure values listed so far, without what they were about or when. */
export function listedErrors(): unknown[] {
  return ErrorStore.getState().currentBackendErrors.map((failure) => failure.error)
}
