import { act, render, screen } from '@testing-library/react'
import { afterEach, beforeEach, expect, it, vi } from 'vitest'
import { invokeCommand } from '../bridge/invoke'
import type { ExplorerEntry } from '../model/entry'
import { leanAnswer } from './test-answers'
import { TreemapView } from './TreemapView'

vi.mock('../bridge/invoke', () => ({ invokeCommand: vi.fn() }))

// The size of the map's box, and the way to tell the page it changed, as the browser does.
let box = { width: 10, height: 6 }
let observed: (() => void) | undefined
class ObserverByHand {
  constructor(callback: () => void) {
    observed = callback
  }
  observe() {}
  unobserve() {}
  disconnect() {}
}

beforeEach(() => {
  vi.stubGlobal('ResizeObserver', ObserverByHand)
  vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockImplementation(() => box.width)
  vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(() => box.height)
  vi.mocked(invokeCommand).mockReset()
  vi.mocked(invokeCommand).mockImplementation(async (_name, args) => ({ ...leanAnswer, width: (args as { width: number }).width }))
})
afterEach(() => {
  vi.unstubAllGlobals()
  vi.restoreAllMocks()
})

const root: ExplorerEntry = { id: '1', name: 'r', path: '/r', size: 1000, directory: true }
const widthsAsked = () => vi.mocked(invokeCommand).mock.calls.filter(([name]) => name === 'treemap_layout').map(([, args]) => (args as { width: number }).width)

it('asks for the map at a new size while the browser tells of it, the map stretched to it in the same frame', async () => {
  await act(async () => {
    render(<TreemapView scanRoot={root} focus={root} mode="kind" comparisonStem="" treeVersion={0} onError={vi.fn()} onSelect={vi.fn()} />)
  })
  expect(widthsAsked()).toEqual([10])
  box = { width: 20, height: 6 }
  // Outside act: nothing React schedules for later has run when the observer returns.
  observed?.()
  expect(widthsAsked()).toEqual([10, 20])
  expect(screen.getByRole('img').style.width).toBe('20px')
  await act(async () => {})
  box = { width: 10, height: 6 }
})
