// The timeline's order and changes, whatever order the backend's points come in.

import { expect, it } from 'vitest'
import type { HistoryTimePoint } from '../bridge/wire'
import { timelineOf } from './timeline'

const point = (key: number, size: number, stem = `d_${key}_1`): HistoryTimePoint => ({
  stem,
  date_time: '',
  date_sort_key: key,
  size,
  root: '/d',
})

it('lists newest first with the change since the snapshot saved before, whatever order the points came in', () => {
  const line = timelineOf([point(202612161640, 300), point(202612150900, 100), point(202612161631, 250)])
  expect(line.map(({ point: p, change }) => [p.date_sort_key, change])).toEqual([
    [202612161640, 50],
    [202612161631, 150],
    [202612150900, null],
  ])
  expect(timelineOf([])).toEqual([])
})
