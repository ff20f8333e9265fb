import { act, render, screen, waitFor, within } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { beforeEach, describe, expect, it } from 'vitest'
import { ErrorStore } from '../stores/error-store'
import { resetStores } from '../test/stores'
import { NotificationsPopover } from './NotificationsPopover'

const failure = (code: number, library = 'N/A', user = 'N/A') => ({
  user_error_string_desc: user,
  library_generated_error_desc: library,
  err_code: code,
})

const fail = (value: unknown) => act(() => ErrorStore.getState().appendError(value))
const bell = () => screen.getByRole('button', { name: /^Toggle notifications/ })
/** The badge's count, or null when no badge is shown. */
const badge = () => bell().textContent!.replace('Toggle notifications', '') || null

async function toggle(user: ReturnType<typeof userEvent.setup>) {
  await user.click(bell())
}

beforeEach(resetStores)

describe('unseen count', () => {
  it('counts new failures, clears on opening and stays clear after closing until the next one', async () => {
    const user = userEvent.setup()
    render(<NotificationsPopover />)
    expect(badge()).toBeNull()
    fail(failure(1))
    expect(badge()).toBe('1')
    fail(failure(2))
    expect(badge()).toBe('2')

    await toggle(user)
    expect(badge()).toBeNull()
    await toggle(user)
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument())
    expect(badge()).toBeNull()

    fail(failure(3))
    expect(badge()).toBe('1')
  })

  it('does not count a failure that arrives while the list is open, and lists it first', async () => {
    const user = userEvent.setup()
    render(<NotificationsPopover />)
    fail(failure(1))
    await toggle(user)
    fail(failure(2))
    expect(badge()).toBeNull()
    const items = within(screen.getByRole('dialog')).getAllByText(/^Error:/)
    expect(items.map((item) => item.textContent)).toEqual(['Error: 2', 'Error: 1'])

    await user.keyboard('{Escape}')
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument())
    expect(badge()).toBeNull()
  })

  it('starts clear when built again, with every earlier failure still listed', async () => {
    const user = userEvent.setup()
    const { unmount } = render(<NotificationsPopover />)
    fail(failure(1))
    fail(failure(2))
    expect(badge()).toBe('2')
    unmount()

    render(<NotificationsPopover />)
    expect(badge()).toBeNull()
    fail(failure(3))
    expect(badge()).toBe('1')
    await toggle(user)
    expect(within(screen.getByRole('dialog')).getAllByText(/^Error:/)).toHaveLength(3)
  })
})

describe('list', () => {
  it('shows the heading and each failure newest first with its texts, hiding n/a', async () => {
    const user = userEvent.setup()
    render(<NotificationsPopover />)
    fail(failure(3, 'No such file or directory (os error 2)'))
    fail(failure(1, 'n/a', 'During scan a single root directory for the disk does not exist'))
    fail(failure(6))
    fail('Command plugin:dialog|open not found')
    await toggle(user)

    const list = screen.getByRole('dialog')
    expect(within(list).getByText('Notifications')).toBeInTheDocument()
    const items = within(list)
      .getAllByText(/^Error:/)
      // The line of time and subject is checked on its own below.
      .map((heading) => [...heading.parentElement!.children].filter((line) => !line.hasAttribute('data-when')).map((line) => line.textContent))
    expect(items).toEqual([
      ['Error: ', 'Command plugin:dialog|open not found'],
      ['Error: 6'],
      ['Error: 1', 'During scan a single root directory for the disk does not exist'],
      ['Error: 3', 'No such file or directory (os error 2)'],
    ])
  })

  it('is empty when nothing failed', async () => {
    const user = userEvent.setup()
    render(<NotificationsPopover />)
    await toggle(user)
    expect(within(screen.getByRole('dialog')).queryByText(/^Error:/)).not.toBeInTheDocument()
  })
})

describe('what and when', () => {
  it('shows what each failure was about and its time, and "Clear all" empties the list', async () => {
    const user = userEvent.setup()
    render(<NotificationsPopover />)
    act(() => ErrorStore.getState().appendError(failure(1), 'Scan of /srv/data'))
    act(() => ErrorStore.getState().appendError(failure(2)))
    await toggle(user)
    const list = screen.getByRole('dialog')
    // The path may be drawn in pieces, each kept on one line.
    expect([...list.querySelectorAll('[data-about]')].map((about) => about.textContent)).toEqual(['Scan of /srv/data'])
    expect(within(list).getAllByText(/^\d{1,2}:\d{2}:\d{2} [AP]M$/)).toHaveLength(2)

    await user.click(within(list).getByRole('button', { name: 'Clear all' }))
    expect(ErrorStore.getState().currentBackendErrors).toEqual([])
    expect(within(list).queryAllByText(/^Error:/)).toHaveLength(0)
    expect(within(list).getByRole('button', { name: 'Clear all' })).toBeDisabled()

    await toggle(user)
    fail(failure(3))
    expect(badge()).toBe('1')
  })
})
