import { act, fireEvent, render, screen } from '@testing-library/react'
import { expect, it, vi } from 'vitest'
import { answer, leanAnswer } from './test-answers'
import { TreemapCanvas } from './TreemapCanvas'
import { tilesOf, withNames } from './treemap-tiles'

const names = { count: 5, names: answer.names, sizes: answer.sizes }

it.each([
  ['at its own size', 1],
  ['stretched to twice its size while the next layout is asked', 2],
])('reads a small tile of a lean map on hover and click once the names come, %s', async (_, scale) => {
  const lean = tilesOf(leanAnswer, '/r')
  const onSelect = vi.fn()
  const onNeedNames = vi.fn()
  const props = { width: 10 * scale, height: 6 * scale, mode: 'change' as const, onSelect, onOpenFolder: vi.fn(), onOpenParent: vi.fn(), onNeedNames }
  const { rerender } = render(<TreemapCanvas tiles={lean} {...props} />)
  const canvas = screen.getByRole('img')
  expect(canvas.style.width).toBe(`${10 * scale}px`)
  // a.pdf lies at 1..5 by 1..4 of the map.
  fireEvent.mouseMove(canvas, { clientX: 2 * scale, clientY: 2 * scale })
  expect(screen.getByRole('tooltip').textContent).toContain('/r/docs/…')
  expect(onNeedNames).toHaveBeenCalled()
  fireEvent.click(canvas, { clientX: 2 * scale, clientY: 2 * scale })
  expect(onSelect).not.toHaveBeenCalled()

  await act(async () => rerender(<TreemapCanvas tiles={withNames(lean, names)} {...props} />))
  expect(screen.getByRole('tooltip').textContent).toContain('/r/docs/a.pdf')
  expect(screen.getByRole('tooltip').textContent).toContain('500 B')
  expect(onSelect).toHaveBeenCalledWith(expect.objectContaining({ path: '/r/docs/a.pdf', size: 500 }))
})
