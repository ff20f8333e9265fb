import { ErrorStore } from '../explorer/error-store'
import { ExplorerStore } from '../explorer/explorer-store'
import { HistoryStore, resetHistoryCache } from '../explorer/history-store'
import { SettingsStore } from '../explorer/settings-store'
import { SnapshotListStore } from '../explorer/snapshot-list-store'
import { SortStore } from '../explorer/sort-store'
import { defaultRootEntry } from '../explorer/entry'

/** Puts every store back to its page-load state. */
export function resetStores() {
  ExplorerStore.setState({
    ...ExplorerStore.getInitialState(),
    root: defaultRootEntry(),
    currentEntryData: defaultRootEntry(),
  })
  SortStore.setState(SortStore.getInitialState())
  HistoryStore.setState(HistoryStore.getInitialState())
  SettingsStore.setState(SettingsStore.getInitialState())
  ErrorStore.setState(ErrorStore.getInitialState())
  SnapshotListStore.setState(SnapshotListStore.getInitialState())
  resetHistoryCache()
}
