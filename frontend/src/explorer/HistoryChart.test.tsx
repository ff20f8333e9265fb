import { render, screen } from '@testing-library/react'
import { beforeEach, expect, it } from 'vitest'
import { resetStores } from '../test/stores'
import { HistoryChart } from './HistoryChart'
import { HistoryStore } from '../stores/history-store'
import { SettingsStore } from '../stores/settings-store'

const someHistory = [{ timestamp: Date.UTC(2025, 0, 5), sizeBytes: 10 }]

beforeEach(resetStores)

it.each([
  ['off, whatever the history holds', false, someHistory, 'History graph disabled.'],
  ['off and empty', false, [], 'History graph disabled.'],
  ['on with no history', true, [], 'Select a directory or file to view history.'],
])('with the graph %s, says so', (_, on, history, text) => {
  SettingsStore.setState({ ShowHistory: on })
  HistoryStore.setState({ currentDirEntryHistory: history })
  render(<HistoryChart />)
  expect(screen.getByText(text)).toBeInTheDocument()
})
