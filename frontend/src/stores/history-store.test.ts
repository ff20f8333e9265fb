import { beforeEach, describe, expect, it, vi } from 'vitest'
import { invokeCommand } from '../bridge/invoke'
import { deferred } from '../test/deferred'
import { listedErrors, resetStores } from '../test/stores'
import { HistoryStore, resetHistoryCache } from './history-store'
import { SettingsStore } from './settings-store'

vi.mock('../bridge/invoke', () => ({ invokeCommand: vi.fn() }))
const invoke = vi.mocked(invokeCommand)
const query = (path: string) => HistoryStore.getState().queryDirEntryHistory('/srv', path)
const history = () => HistoryStore.getState().currentDirEntryHistory

beforeEach(() => {
  resetStores()
  invoke.mockReset()
  SettingsStore.getState().setShowHistory(true)
})

describe('queryDirEntryHistory', () => {
  it('turns date texts into midnight UTC and sends both paths', async () => {
    invoke.mockResolvedValueOnce([
      ['2025-01-05', 100],
      ['2025-03-01', 250],
    ])
    await query('/srv/a')
    expect(invoke).toHaveBeenCalledWith('get_path_historical_data', { rootPath: '/srv', absolutePath: '/srv/a' })
    expect(history()).toEqual([
      { timestamp: Date.UTC(2025, 0, 5), sizeBytes: 100 },
      { timestamp: Date.UTC(2025, 2, 1), sizeBytes: 250 },
    ])
  })

  it('with the graph off only records the path: no call, the chart keeps its list', async () => {
    const shown = [{ timestamp: 1, sizeBytes: 1 }]
    HistoryStore.setState({ currentDirEntryHistory: shown })
    SettingsStore.getState().setShowHistory(false)
    await query('/srv/a')
    expect(invoke).not.toHaveBeenCalled()
    expect(HistoryStore.getState().activeHistoryPath).toBe('/srv/a')
    expect(history()).toBe(shown)
  })

  it('asks once per path, even for an empty history, until the cache is reset', async () => {
    invoke.mockResolvedValue([])
    await query('/srv/a')
    await query('/srv/b')
    await query('/srv/a')
    expect(invoke).toHaveBeenCalledTimes(2)
    resetHistoryCache()
    await query('/srv/a')
    expect(invoke).toHaveBeenCalledTimes(3)
  })

  it('drops an answer that arrives after another entry was clicked, and does not cache it', async () => {
    const answerA = deferred<[string, number][]>()
    invoke.mockReturnValueOnce(answerA.promise).mockResolvedValueOnce([['2025-02-02', 7]])
    const loadA = query('/srv/a')
    await query('/srv/b')
    answerA.resolve([['2025-01-01', 1]])
    await loadA
    expect(history()).toEqual([{ timestamp: Date.UTC(2025, 1, 2), sizeBytes: 7 }])

    invoke.mockResolvedValueOnce([['2025-01-01', 1]])
    await query('/srv/a')
    expect(invoke).toHaveBeenCalledTimes(3)
  })

  it('lists a failure and empties the chart without caching', async () => {
    HistoryStore.setState({ currentDirEntryHistory: [{ timestamp: 1, sizeBytes: 1 }] })
    invoke.mockRejectedValueOnce('Command get_path_historical_data not found')
    await query('/srv/a')
    expect(listedErrors()).toEqual(['Command get_path_historical_data not found'])
    expect(history()).toEqual([])
    invoke.mockResolvedValueOnce([])
    await query('/srv/a')
    expect(invoke).toHaveBeenCalledTimes(2)
  })

  it('a late failure for an earlier click leaves the newer history on the chart', async () => {
    const answerA = deferred<[string, number][]>()
    invoke.mockReturnValueOnce(answerA.promise).mockResolvedValueOnce([['2025-02-02', 7]])
    const loadA = query('/srv/a')
    await query('/srv/b')
    answerA.reject('gone')
    await loadA
    expect(history()).toHaveLength(1)
    expect(listedErrors()).toEqual(['gone'])
  })
})
