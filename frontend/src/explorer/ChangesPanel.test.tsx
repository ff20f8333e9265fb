import { render, screen, within } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { describe, expect, it, vi } from 'vitest'
import { ChangesPanel } from './ChangesPanel'
import type { WhereSpaceWent } from '../bridge/wire'

const MB = 1024 * 1024
const changes: WhereSpaceWent = {
  root: '/home/ann',
  size: 900 * MB,
  prev_size: 750 * MB,
  items: [
    { path: '/home/ann/big.iso', is_dir: false, kind: 'grown', size: 300 * MB, prev_size: 100 * MB, change: 200 * MB, merged: 0 },
    { path: '/home/ann/old', is_dir: true, kind: 'deleted', size: 0, prev_size: 50 * MB, change: -50 * MB, merged: 0 },
    { path: '/home/ann/.cache', is_dir: true, kind: 'grown', size: 5 * MB, prev_size: 0, change: 5 * MB, merged: 4000 },
  ],
  total_items: 3,
  counts: { grown: 2, shrunk: 0, new: 0, deleted: 1 },
}

describe('ChangesPanel', () => {
  it('shows the summary and every item with kind, path, signed change and both sizes', () => {
    render(<ChangesPanel changes={changes} sinceDay="2026-12-01" failed={false} onItemClick={() => {}} />)
    expect(screen.getByText('+150 MB since 2026-12-01: 2 grown, 1 deleted')).toBeInTheDocument()
    const items = screen.getAllByRole('button')
    expect(items.map((item) => item.textContent)).toEqual([
      'Grown/home/ann/big.iso+200 MB300 MB now, 100 MB before',
      'Deleted/home/ann/old\u221250 MB0 B now, 50 MB before',
      'Grown/home/ann/.cache(4000 entries)+5 MB5 MB now, 0 B before',
    ])
    expect(within(items[0]).getByText('+200 MB')).toHaveClass('text-change-grew')
    expect(within(items[1]).getByText('\u221250 MB')).toHaveClass('text-change-shrank')
  })

  it('hands the clicked item over', async () => {
    const onItemClick = vi.fn()
    render(<ChangesPanel changes={changes} sinceDay="2026-12-01" failed={false} onItemClick={onItemClick} />)
    await userEvent.click(screen.getByText('/home/ann/old'))
    expect(onItemClick).toHaveBeenCalledWith(changes.items[1])
  })

  it.each([
    ['while the answer is on its way', undefined, false, 'Working out where the space went…'],
    ['after a failure', undefined, true, 'The changes could not be worked out; see the notifications.'],
  ])('says so %s', (_, answer, failed, text) => {
    render(<ChangesPanel changes={answer} sinceDay="2026-12-01" failed={failed} onItemClick={() => {}} />)
    expect(screen.getByText(text)).toBeInTheDocument()
  })

  it("gives the backend's reason for a failure", () => {
    const reason = 'The snapshot h_202612010000_1 was saved without names, so it cannot tell where the space went'
    render(<ChangesPanel sinceDay="2026-12-01" failed failure={reason} onItemClick={() => {}} />)
    expect(screen.getByText(reason)).toBeInTheDocument()
  })

  it('says how many changes the list leaves out', () => {
    render(<ChangesPanel changes={{ ...changes, total_items: 120 }} sinceDay="2026-12-01" failed={false} onItemClick={() => {}} />)
    expect(screen.getByText('The 3 largest of 120 changes.')).toBeInTheDocument()
  })
})
