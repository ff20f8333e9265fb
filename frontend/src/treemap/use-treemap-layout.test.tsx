import { act, renderHook } from '@testing-library/react'
import { expect, it, vi } from 'vitest'
import type { TreemapAnswer } from '../bridge/treemap-answer'
import { invokeCommand } from '../bridge/invoke'
import { leanAnswer } from './test-answers'
import type { TreemapTiles } from './treemap-tiles'
import { useTreemapLayout, type TreemapRequest } from './use-treemap-layout'

vi.mock('../bridge/invoke', () => ({ invokeCommand: vi.fn() }))

/** Each treemap_layout asked, with the way to answer it. */
function answeredByHand() {
  const asked: { width: number; answer: (answer: TreemapAnswer) => void }[] = []
  vi.mocked(invokeCommand).mockReset()
  vi.mocked(invokeCommand).mockImplementation((_name, args) => new Promise((resolve) => asked.push({ width: (args as { width: number }).width, answer: resolve as (answer: TreemapAnswer) => void })))
  return asked
}

const request = (words: string[], width: number): TreemapRequest => ({
  words,
  rootPath: `/r/${words.join('/')}`,
  width,
  height: 6,
  comparisonStem: '',
  treeVersion: 0,
  highlightType: '',
})

it('paints an answered map and shows it with its loading ended in the same turn, before any render is scheduled', async () => {
  const asked = answeredByHand()
  const painted: TreemapTiles[] = []
  const onError = vi.fn()
  const { result } = renderHook(() => useTreemapLayout(request(['docs'], 10), onError, (tiles) => painted.push(tiles)))
  expect(result.current.loading).toBe(true)
  // Outside act: what is on screen after the answer's own turn, with nothing else run.
  asked[0].answer({ ...leanAnswer })
  for (let turn = 0; turn < 5; turn++) await Promise.resolve()
  expect(asked).toHaveLength(1)
  expect(painted.map((tiles) => tiles.rootPath)).toEqual(['/r/docs'])
  expect(result.current.tiles).toBe(painted[0])
  expect(result.current.loading).toBe(false)
})

it.each([
  ['another folder', ['a'], ['b'], '/r/b'],
  ['the same folder at another size', ['a'], ['a'], '/r/a'],
])('never paints an answer overtaken by a newer request: %s', async (_, first, second, shown) => {
  const asked = answeredByHand()
  const painted: TreemapTiles[] = []
  const onError = vi.fn()
  const { result, rerender } = renderHook(({ words, width }) => useTreemapLayout(request(words, width), onError, (tiles) => painted.push(tiles)), {
    initialProps: { words: first, width: 10 },
  })
  rerender({ words: second, width: 12 })
  // A resize waits for the layout in flight; another folder asks at once.
  await act(async () => asked[0].answer({ ...leanAnswer }))
  await act(async () => asked[asked.length - 1].answer({ ...leanAnswer, width: asked[asked.length - 1].width }))
  expect(painted.map((tiles) => [tiles.rootPath, tiles.width])).toEqual([[shown, 12]])
  expect(result.current.tiles?.width).toBe(12)
})
